/*
 * Reads animation timelines from JSON and poses objects by them. Timeline::parse checks the text
 * and sorts keys and events by time; the key search and the event order depend on that sorting.
 * Timeline::apply then goes through a clip's tracks, finds the object of each and sets the value
 * for the given time, with an optional TrackTargets that carries lookups and key positions from
 * one call to the next. TimelineAsset::load and the scene field reader each keep a cache, so that
 * many objects share one parsed, constant timeline.
 */
#include "platform/anim/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/anim/skeleton_animation.h"
#include "platform/json/json.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fw {

namespace {

using JsonDoc = nlohmann::ordered_json;
// num() rejects values that are not finite, so a NaN in a key can only come from here and
// lerpKeep() can take it as a mark.
constexpr float kKeep = std::numeric_limits<float>::quiet_NaN();  // component left as it is

[[noreturn]] void bad(const std::string& file, const std::string& where, const std::string& what) {
  throw std::runtime_error(file + ": " + where + ": " + what);
}

// A number that fits a float: anything beyond its range or not finite is a fault of the file.
float num(const JsonDoc& j, const std::string& file, const std::string& where) {
  // Read as double first so that the range can be tested: 1e39 is a valid double but does not fit
  // a float. Callers check is_number() beforehand, as get() throws on other types.
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    bad(file, where, "number " + j.dump() + " is out of range");
  return float(d);
}

Color parseColor(const JsonDoc& j, const std::string& file, const std::string& where) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Two hex digits become 0 to 1: "#ff8000" gives 1, 128/255 (about 0.5) and 0, with alpha 1
      // as there is no fourth pair.
      auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
      try {
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      } catch (...) {
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) bad(file, where, "expected a colour");
      v[i] = num(j[i], file, where);
    }
    return {v[0], v[1], v[2], v[3]};
  }
  bad(file, where, "expected a colour ([r, g, b, a] or \"#rrggbb\")");
}

Vec3 parseVec(const JsonDoc& j, const std::string& file, const std::string& where) {
  if (j.is_number()) return {num(j, file, where), num(j, file, where), kKeep};  // uniform scale
  if (!j.is_array() || j.size() < 2 || j.size() > 3) bad(file, where, "expected [x, y] or [x, y, z]");
  for (auto& e : j)
    if (!e.is_number()) bad(file, where, "expected [x, y] or [x, y, z]");
  // With two numbers z is marked as kept, so a 2D key does not reset the object's depth.
  return {num(j[0], file, where), num(j[1], file, where), j.size() == 3 ? num(j[2], file, where) : kKeep};
}

MessageArg parseArg(const JsonDoc& j, const std::string& file, const std::string& where) {
  if (j.is_boolean()) return j.get<bool>();
  // Whole numbers within int range stay int; 3000000000 and 2.0 go on to the float case below.
  // Null, lists and objects end as an empty argument.
  if (j.is_number_integer() && j.get<long long>() >= std::numeric_limits<int>::min() &&
      j.get<long long>() <= std::numeric_limits<int>::max())
    return j.get<int>();
  if (j.is_number()) return num(j, file, where);
  if (j.is_string()) return j.get<std::string>();
  return std::monostate{};
}

TimelineTrack::Property propertyOf(const std::string& s, const std::string& file, const std::string& where) {
  using P = TimelineTrack::Property;
  if (s == "position") return P::Position;
  if (s == "rotation") return P::Rotation;
  if (s == "scale") return P::Scale;
  if (s == "sprite") return P::Sprite;
  if (s == "color") return P::Color;
  if (s == "active") return P::Active;
  if (s == "attachment") return P::Attachment;
  bad(file, where, "unknown property \"" + s + "\"");
}

TimelineClip parseClip(const std::string& name, const JsonDoc& j, const std::string& file) {
  std::string where = "clip \"" + name + "\"";
  if (!j.is_object()) bad(file, where, "expected an object");
  TimelineClip c;
  c.name = name;
  if (j.contains("length")) {
    // A length of 0 must not get through: a looping playhead takes the length off the time until
    // it is within the clip, and would make no progress.
    if (!j["length"].is_number() || num(j["length"], file, where) <= 0) bad(file, where, "\"length\" must be a number above 0");
    c.length = num(j["length"], file, where);
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) bad(file, where, "\"loop\" must be true or false");
    c.loop = j["loop"].get<bool>();
  }
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) bad(file, where, "\"tracks\" must be a list");
    size_t ti = 0;
    for (auto& tj : j["tracks"]) {
      std::string tw = where + " track " + std::to_string(ti++);
      if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string() || !tj.contains("keys") ||
          !tj["keys"].is_array())
        bad(file, tw, "expected {\"path\", \"property\", \"keys\"}");
      TimelineTrack t;
      if (tj.contains("path")) {
        if (!tj["path"].is_string()) bad(file, tw, "\"path\" must be a text");
        t.path = tj["path"].get<std::string>();
      }
      t.property = propertyOf(tj["property"].get<std::string>(), file, tw);
      for (auto& kj : tj["keys"]) {
        if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number()) bad(file, tw, "a key is [time, value]");
        TimelineKey k;
        k.time = num(kj[0], file, tw);
        const JsonDoc& v = kj[1];
        using P = TimelineTrack::Property;
        // The property decides which type the variant holds. apply() reads it back with std::get
        // for the same property, and a mismatch would throw there, so both switches must change
        // together.
        switch (t.property) {
          case P::Position:
          case P::Scale: k.value = parseVec(v, file, tw); break;
          case P::Rotation:
            if (!v.is_number()) bad(file, tw, "expected degrees");
            k.value = num(v, file, tw);
            break;
          case P::Color: k.value = parseColor(v, file, tw); break;
          case P::Active:
            if (!v.is_boolean()) bad(file, tw, "expected true or false");
            k.value = v.get<bool>();
            break;
          case P::Sprite:
          case P::Attachment:
            if (!v.is_string() && !v.is_null()) bad(file, tw, "expected a text");
            // Null is the same as an empty text; for an attachment track that hides the slot.
            k.value = v.is_null() ? std::string() : v.get<std::string>();
            break;
        }
        t.keys.push_back(std::move(k));
      }
      // Stable, so keys with equal times keep their file order and the later one wins: with keys
      // at 0, 0.5 and 0.5, keyAt() answers 2 at time 0.5, which allows a sudden jump.
      std::stable_sort(t.keys.begin(), t.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
      c.tracks.push_back(std::move(t));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) bad(file, where, "\"events\" must be a list");
    for (auto& ej : j["events"]) {
      if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("name") || !ej["name"].is_string())
        bad(file, where, "an event is {\"time\": seconds, \"name\": text}");
      TimelineEvent e;
      e.time = num(ej["time"], file, where);
      e.name = ej["name"].get<std::string>();
      if (ej.contains("arg")) e.arg = parseArg(ej["arg"], file, where);
      c.events.push_back(std::move(e));
    }
    std::stable_sort(c.events.begin(), c.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  return c;
}

// The last key at or before `time` (the first when none is), searched from `hint` when that key
// is not past `time`: keys are sorted, so the answer is the same as from the first key.
size_t keyAt(const TimelineTrack& t, float time, size_t& hint) {
  const TimelineKey* keys = t.keys.data();
  const size_t n = t.keys.size();
  // A hint past the time, as after a loop back to the start, is dropped: with keys at 0, 0.5 and 1
  // and hint 2, time 0.2 searches from 0. Callers must not pass an empty key list.
  size_t i = hint < n && keys[hint].time <= time ? hint : 0;
  while (i + 1 < n && keys[i + 1].time <= time) ++i;
  hint = i;
  return i;
}

template <class T>
const T& stepValue(const TimelineTrack& t, float time, size_t& hint) {
  return std::get<T>(t.keys[keyAt(t, time, hint)].value);
}

// Interpolated keys: index of the key at or before `time` and the blend toward the next.
std::pair<size_t, float> span(const TimelineTrack& t, float time, size_t& hint) {
  if (time <= t.keys.front().time) return {0, 0};
  size_t i = keyAt(t, time, hint);
  if (i + 1 >= t.keys.size()) return {i, 0};
  float a = t.keys[i].time, b = t.keys[i + 1].time;
  // With keys at 0.5 and 1, time 0.75 gives (0.75 - 0.5) / 0.5 = 0.5, halfway to the next key.
  return {i, b > a ? (time - a) / (b - a) : 1};
}

// One kept end is enough to keep the component. Going from [0, 0] to a last key [1, 2, 5], z stays
// as it is between the keys and becomes 5 when the last key is reached.
float lerpKeep(float a, float b, float k, float current) {
  if (std::isnan(a) || std::isnan(b)) return current;
  return a + (b - a) * k;
}

}  // namespace

std::shared_ptr<const Timeline> Timeline::parse(const std::string& text, const std::string& file) {
  JsonDoc j;
  try {
    j = JsonDoc::parse(text);
  } catch (const nlohmann::json::exception&) {
    // Syntax or a number beyond double range: named with line and column.
    std::string error = fw::Json::parse(text, file).error;
    throw std::runtime_error(error.empty() ? file + ": not valid JSON" : error);
  }
  if (!j.is_object()) bad(file, "top level", "expected an object");
  auto tl = std::make_shared<Timeline>();
  for (const char* key : {"clips", "states", "animations"}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_object()) bad(file, key, "expected an object of clips by name");
    // The three groups go into one map, so a name used again in a later group replaces the earlier
    // clip.
    for (auto it = j[key].begin(); it != j[key].end(); ++it) tl->clips_[it.key()] = parseClip(it.key(), it.value(), file);
  }
  if (j.contains("default")) {
    if (!j["default"].is_string()) bad(file, "default", "expected a clip name");
    tl->default_ = j["default"].get<std::string>();
    if (!tl->default_.empty() && !tl->clips_.count(tl->default_)) bad(file, "default", "no clip \"" + tl->default_ + "\"");
  }
  if (j.contains("slots")) {
    if (!j["slots"].is_object()) bad(file, "slots", "expected an object of slots by name");
    for (auto it = j["slots"].begin(); it != j["slots"].end(); ++it) {
      const JsonDoc& sj = it.value();
      std::string where = "slot \"" + it.key() + "\"";
      if (!sj.is_object()) bad(file, where, "expected an object");
      TimelineSlot s;
      // Without a path the slot's own name is where its object is looked up; an explicit "" means
      // the animated object itself.
      s.path = sj.value("path", it.key());
      if (sj.contains("attachments")) {
        if (!sj["attachments"].is_object()) bad(file, where, "\"attachments\" must map names to sprite paths");
        for (auto a = sj["attachments"].begin(); a != sj["attachments"].end(); ++a) {
          if (!a.value().is_string()) bad(file, where, "attachment \"" + a.key() + "\" must be a sprite path");
          s.attachments[a.key()] = a.value().get<std::string>();
        }
      }
      // Not checked against the attachments, because it may name a child object of the slot
      // instead.
      if (sj.contains("default") && sj["default"].is_string()) s.defaultAttachment = sj["default"].get<std::string>();
      tl->slots_[it.key()] = std::move(s);
    }
  }
  return tl;
}

const TimelineClip* Timeline::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

namespace {
// A component of the track's object, from the targets when they hold it.
template <class T>
T* trackComponent(GameObject& go, TrackTargets::Target* tg, int which, T* TrackTargets::Target::*slot) {
  if (!tg) return go.getComponent<T>();
  if (tg->components != go.componentsVersion()) {
    tg->components = go.componentsVersion();
    tg->looked[0] = tg->looked[1] = tg->looked[2] = false;
  }
  T*& held = tg->*slot;
  // looked[which] makes a null answer count as known, so an object without the component is not
  // searched again on each call. A held component that has died is looked up anew. The arguments
  // which and slot must name the same kind: 0 sprite, 1 graphic, 2 image.
  if (tg->looked[which] && (!held || held->isAlive())) return held;
  held = go.getComponent<T>();
  tg->looked[which] = true;
  return held;
}
}  // namespace

void Timeline::apply(GameObject& root, const TimelineClip& clip, float time, TrackTargets* targets) {
  using P = TimelineTrack::Property;
  using Target = TrackTargets::Target;
  // Targets belong to one clip and one root; for another pair, the object pointers and key hints
  // would be wrong.
  if (targets && (targets->clip != &clip || targets->root != &root || targets->tracks.size() != clip.tracks.size())) {
    targets->clip = &clip;
    targets->root = &root;
    targets->epoch = 0;
    targets->tracks.assign(clip.tracks.size(), Target{});
  }
  const size_t trackCount = clip.tracks.size();  // the clip is shared and never changes
  for (size_t ti = 0; ti < trackCount; ++ti) {
    const TimelineTrack& t = clip.tracks[ti];
    if (t.keys.empty()) continue;
    Target* tg = nullptr;
    size_t unhinted = 0;
    GameObject* go;
    if (targets) {
      // Checked before every track: an earlier one may have changed the tree.
      if (targets->epoch != detail::gHierarchyEpoch) {
        targets->epoch = detail::gHierarchyEpoch;
        // Everything goes, key hints too, because the raw object pointers may refer to destroyed
        // objects by now. The size stays, so tracks[ti] below remains valid.
        std::fill(targets->tracks.begin(), targets->tracks.end(), Target{});
      }
      tg = &targets->tracks[ti];
      // found is kept apart from object so that a missing path, which gives a null object, is not
      // searched for again until the tree changes.
      if (!tg->found) {
        tg->object = t.path.empty() ? &root : root.find(t.path);
        tg->found = true;
      }
      go = tg->object;
    } else {
      go = t.path.empty() ? &root : root.find(t.path);
    }
    size_t& hint = tg ? tg->key : unhinted;
    // Comes before the null check on go: here the path is a slot name, and the slot's object may
    // lie elsewhere, such as slot "Head" at "Body/Head".
    if (t.property == P::Attachment) {
      if (auto* sk = root.getComponent<SkeletonAnimation>()) {
        const std::string& a = stepValue<std::string>(t, time, hint);
        Slot* slot = sk->findSlot(t.path);
        // Done only on a change, so a held key does not make a new Sprite on each call.
        if (slot && slot->attachment() != a) sk->setAttachment(t.path, a);
      }
      continue;
    }
    if (!go) continue;
    Transform& tr = go->transform();
    switch (t.property) {
      case P::Position:
      case P::Scale: {
        bool pos = t.property == P::Position;
        auto [i, k] = span(t, time, hint);
        const Vec3& a = std::get<Vec3>(t.keys[i].value);
        // At the last key the index is clamped, so that key blends with itself and its value
        // holds.
        const Vec3& b = std::get<Vec3>(t.keys[std::min(i + 1, t.keys.size() - 1)].value);
        Vec3 cur = pos ? tr.localPosition() : tr.localScale();
        Vec3 v{lerpKeep(a.x, b.x, k, cur.x), lerpKeep(a.y, b.y, k, cur.y), lerpKeep(a.z, b.z, k, cur.z)};
        if (v == cur) break;
        if (pos) tr.setLocalPosition(v);
        else tr.setLocalScale(v);
        break;
      }
      case P::Rotation: {
        auto [i, k] = span(t, time, hint);
        float a = std::get<float>(t.keys[i].value);
        float b = std::get<float>(t.keys[std::min(i + 1, t.keys.size() - 1)].value);
        // A plain blend of degrees, not the shortest way round: from 350 to 10 the halfway point
        // is 180.
        float v = a + (b - a) * k;
        if (v != tr.localRotation()) tr.setLocalRotation(v);
        break;
      }
      case P::Color: {
        auto [i, k] = span(t, time, hint);
        Color v = Color::lerp(std::get<Color>(t.keys[i].value),
                              std::get<Color>(t.keys[std::min(i + 1, t.keys.size() - 1)].value), k);
        if (auto* sr = trackComponent<SpriteRenderer>(*go, tg, 0, &Target::sprite)) sr->color = v;
        else if (auto* g = trackComponent<ui::Graphic>(*go, tg, 1, &Target::graphic)) g->color = v;
        break;
      }
      case P::Sprite: {
        const std::string& path = stepValue<std::string>(t, time, hint);
        if (auto* sr = trackComponent<SpriteRenderer>(*go, tg, 0, &Target::sprite)) {
          if (sr->sprite.path() != path) sr->sprite = Sprite(path);
        } else if (auto* im = trackComponent<ui::Image>(*go, tg, 2, &Target::image)) {
          if (im->sprite.path() != path) im->sprite = Sprite(path);
        }
        break;
      }
      case P::Active: {
        bool on = stepValue<bool>(t, time, hint);
        if (go->activeSelf() != on) go->setActive(on);
        break;
      }
      case P::Attachment: break;
    }
  }
}

// Appends to out without clearing it, so callers do that first. The open start keeps an event from
// firing twice: one at 0.5 is taken by (0.3, 0.5] and not by (0.5, 0.7]. The pointers refer into
// the clip.
void Timeline::eventsBetween(const TimelineClip& clip, float from, float to, std::vector<const TimelineEvent*>& out) {
  for (const TimelineEvent& e : clip.events)
    if ((e.time > from || (from < 0 && e.time >= 0)) && e.time <= to) out.push_back(&e);
}

}  // namespace fw

#include <map>

#include "platform/scene/resources.h"

namespace fw {

TimelineAsset TimelineAsset::fromText(const std::string& text, const std::string& name) {
  TimelineAsset a;
  a.path = name;
  try {
    a.timeline = Timeline::parse(text, name);
  } catch (const std::runtime_error& e) {
    throw LoadError(e.what());
  }
  return a;
}

TimelineAsset TimelineAsset::load(const std::string& path) {
  // Kept for the life of the program: a file changed on disk is not read again by this function.
  static std::map<std::string, std::shared_ptr<const Timeline>> cache;  // by full path
  std::string full = Resources::path(path);
  auto it = cache.find(full);
  if (it != cache.end()) return {path, it->second};
  // The full path names the file in errors; the next line puts back the path the caller gave. A
  // failed load throws before anything is cached.
  TimelineAsset a = fromText(Resources::readText(path), full);
  a.path = path;
  cache[full] = a.timeline;
  return a;
}

void FieldTraits<TimelineAsset>::read(Node j, TimelineAsset& v, LoadContext& c) {
  if (j.isNull()) {
    v = {};
    return;
  }
  if (!j.isText()) detail::expected(c, "a timeline file path", j);
  std::string path = j.asText();
  std::string text = c.readTextAsset(path);  // fails the load when missing
  std::string full = c.assetPath(path);
  static std::map<std::string, std::pair<std::string, std::shared_ptr<const Timeline>>> parsed;
  auto it = parsed.find(full);
  // A file changed since the last read has other text and is parsed anew; the same text shares the
  // timeline.
  if (it != parsed.end() && it->second.first == text) {
    v = {path, it->second.second};
    return;
  }
  try {
    v = TimelineAsset::fromText(text, full);
    v.path = path;
  } catch (const LoadError& e) {
    c.fail(e.what());
  }
  // Replaces the entry of an older text; assets that hold the older timeline keep it through their
  // shared_ptr.
  parsed[full] = {text, v.timeline};
}

}  // namespace fw
