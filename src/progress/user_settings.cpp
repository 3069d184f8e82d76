/*
 * Holds the player's options and turns them into one JSON text, kept in the store under KEY, and
 * back. load() passes the stored text to fromText(), which starts from the defaults and replaces
 * only the fields that hold a usable value, so one bad field does not cost the others. Keys go
 * through bind() both when read and when changed by it, which keeps each key on a single action.
 * save() writes the text made by toText().
 */
#include "progress/user_settings.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "platform/input/input.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/node.h"
#include "platform/storage/kv_store.h"

namespace fallwise {

namespace {

// Indexed by Action value, so the order must follow that enum. The names are also the fields of
// the stored "keys" object: renaming one makes fromText() miss the player's binding and keep the
// default.
const char* const kActionNames[UserSettings::kActions] = {"up", "down", "left", "right", "pause"};

// fromText() knows only "en" and "ru"; "system", like any unknown text, leaves the default
// language in place. A new language needs a name here and a branch there.
const char* languageName(UserSettings::Language l) {
  switch (l) {
    case UserSettings::Language::English: return "en";
    case UserSettings::Language::Russian: return "ru";
    case UserSettings::Language::System: break;
  }
  return "system";
}

bool validScancode(int sc) { return sc > 0 && sc < fw::scancode::Count; }

float volume(const fw::Json& j, float def) {
  if (!j.isNumber()) return def;
  float v = j.asFloat(def);
  // The finite test comes first because clamp lets NaN through. 1.7 becomes 1 and -0.2 becomes 0,
  // while an infinite value falls back to def.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : def;
}

}  // namespace

UserSettings::UserSettings() { defaultKeys(); }

int UserSettings::defaultKey(Action a) {
  switch (a) {
    case Action::Up: return fw::scancode::W;
    case Action::Down: return fw::scancode::S;
    case Action::Left: return fw::scancode::A;
    case Action::Right: return fw::scancode::D;
    case Action::Pause:
    case Action::Count: break;
  }
  return fw::scancode::P;
}

void UserSettings::defaultKeys() {
  for (int i = 0; i < kActions; ++i) keys[i] = defaultKey(Action(i));
}

// Count doubles as the answer for a key bound to nothing, so callers must test for it before using
// the result as an index.
UserSettings::Action UserSettings::actionOf(int scancode) const {
  for (int i = 0; i < kActions; ++i)
    if (keys[i] == scancode) return Action(i);
  return Action::Count;
}

bool UserSettings::bind(Action a, int scancode) {
  if (a == Action::Count || !validScancode(scancode) || scancode == fw::scancode::Escape) return false;
  Action holder = actionOf(scancode);
  // The action that held the key receives the old key of a, so no action is left without one. From
  // the defaults, binding Up to S moves Down to W. This must precede the next line, which
  // overwrites that old key.
  if (holder != Action::Count && holder != a) keys[int(holder)] = keys[int(a)];
  keys[int(a)] = scancode;
  return true;
}

std::string UserSettings::toText() const {
  fw::Value j = fw::Value::object();
  j.set("sendStats", sendStats);
  j.set("musicVolume", double(musicVolume));
  j.set("soundVolume", double(soundVolume));
  j.set("fullscreen", fullscreen);
  j.set("language", languageName(language));
  fw::Value k = fw::Value::object();
  for (int i = 0; i < kActions; ++i) k.set(kActionNames[i], keys[i]);
  j.set("keys", std::move(k));
  // Without a known window place the field is left out, and fromText() then leaves its own window
  // unset.
  if (window) {
    fw::Value w = fw::Value::object();
    w.set("x", window->x);
    w.set("y", window->y);
    w.set("width", window->width);
    w.set("height", window->height);
    j.set("window", std::move(w));
  }
  return j.dump();
}

UserSettings UserSettings::fromText(std::string_view text) {
  UserSettings s;
  fw::JsonResult r = fw::Json::parse(text, KEY);
  if (!r.ok() || !r.value.isObject()) {
    fw::Log::line(std::string("SETTINGS: stored settings are unreadable, defaults used"));
    return s;
  }
  const fw::Json& j = r.value;
  if (j["sendStats"].isBool()) s.sendStats = j["sendStats"].asBool();
  s.musicVolume = volume(j["musicVolume"], s.musicVolume);
  s.soundVolume = volume(j["soundVolume"], s.soundVolume);
  if (j["fullscreen"].isBool()) s.fullscreen = j["fullscreen"].asBool();
  std::string lang = j["language"].asString();
  if (lang == "en") s.language = Language::English;
  else if (lang == "ru") s.language = Language::Russian;
  // Keys one by one through bind, so a hand-edited text can neither duplicate a key nor take
  // Escape from pause.
  const fw::Json keys = j["keys"];
  // Each bind works on the result of the ones before, starting from the defaults. For a stored up
  // = S and down = W, the first call already swaps the two and the second changes nothing. If both
  // say S, the later action wins: Down gets S and Up goes back to W.
  for (int i = 0; i < kActions; ++i) {
    fw::Json k = keys[kActionNames[i]];
    if (k.isInt()) s.bind(Action(i), k.asInt());
  }
  const fw::Json w = j["window"];
  if (w.isObject() && w["x"].isInt() && w["y"].isInt() && w["width"].isInt() && w["height"].isInt()) {
    WindowPlace p{w["x"].asInt(), w["y"].asInt(), w["width"].asInt(), w["height"].asInt()};
    // A size outside 320x200 to 16384x16384 drops the whole place instead of being clamped. The
    // position is not limited, so negative coordinates are kept.
    if (p.width >= 320 && p.height >= 200 && p.width <= 16384 && p.height <= 16384) s.window = p;
  }
  return s;
}

void UserSettings::load() {
  if (fw::Prefs::kind(KEY) != fw::KeyValueStore::Kind::Text) {
    // An absent key is the normal first run and stays silent; only a value of another kind is
    // logged. Both end in the defaults, which also replace whatever this object held.
    if (fw::Prefs::hasKey(KEY)) fw::Log::line("SETTINGS: stored settings are not text, defaults used");
    *this = UserSettings();
    return;
  }
  *this = fromText(fw::Prefs::getString(KEY));
}

void UserSettings::save() const {
  fw::Prefs::setString(KEY, toText());
  fw::Prefs::flush();
}

// Covers the same fields that toText() writes; a new setting has to be added here too, or a change
// to it alone would compare as equal. Volumes are compared exactly, without a tolerance.
bool UserSettings::operator==(const UserSettings& o) const {
  return sendStats == o.sendStats && musicVolume == o.musicVolume && soundVolume == o.soundVolume &&
         fullscreen == o.fullscreen && language == o.language && std::equal(keys, keys + kActions, o.keys) &&
         window == o.window;
}

UserSettings& userSettings() { return GameState::current().options; }

}  // namespace fallwise
