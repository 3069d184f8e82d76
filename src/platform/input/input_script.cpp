/*
 * Turns the text of an input script into segments of frame-stamped events, replays them into
 * Input, and writes live input back out in the same format. Parsing yields one unnamed segment
 * followed by one per scene line, each sorted by frame. During playback apply() picks the active
 * segment, expands due events into small actions stamped with run frames, and runs those whose
 * frame has come. Both apply() and the recorder's capture() carry state from one call to the next,
 * so they rely on being called frame after frame.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/log/log.h"

namespace fw {

namespace {
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (auto& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}
}  // namespace

InputScript InputScript::parse(const std::string& text, const std::string& file) {
  InputScript s;
  // Events written before any scene line land in this unnamed segment, so segments.back() below is
  // valid from the start.
  s.segments.push_back({});
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& msg) {
    throw std::runtime_error(file + ":" + std::to_string(lineNo) + ": " + msg);
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    // The cut comes before any parsing, so a '#' inside a press caption or a scene name also ends
    // the line there.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = trim(line);
    if (line.empty()) continue;
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (lower(first) == "scene") {
      // The line is trimmed and its first word is "scene", so the name begins after 5 characters
      // and may contain spaces.
      std::string name = trim(line.substr(5));
      if (name.empty()) fail("scene needs a name");
      s.segments.push_back({name, {}});
      continue;
    }
    ScriptEvent e;
    e.line = lineNo;
    // stoll stops at the first non-digit, so "12x" gives used = 2 against a size of 3 and is
    // rejected. Its own exceptions, for no digits or overflow, are logic_errors and are caught
    // below; fail() throws a runtime_error, which passes through that handler.
    try {
      size_t used = 0;
      long long f = std::stoll(first, &used);
      if (used != first.size() || f < 0) fail("expected a frame number, found \"" + first + "\"");
      e.frame = uint64_t(f);
    } catch (const std::logic_error&) {
      fail("expected a frame number, found \"" + first + "\"");
    }
    std::string kind;
    if (!(ls >> kind)) fail("missing event after the frame number");
    kind = lower(kind);
    auto readXY = [&]() {
      float x, y;
      if (!(ls >> x >> y)) fail(kind + " needs <x> <y>");
      e.pos = {x, y};
    };
    if (kind == "key") {
      e.kind = ScriptEvent::Kind::Key;
      std::string name;
      if (!(ls >> name)) fail("key needs a name");
      e.key = keyFromName(name);
      if (e.key == Key::None) fail("unknown key \"" + name + "\"");
    } else if (kind == "touch") {
      e.kind = ScriptEvent::Kind::Touch;
      readXY();
    } else if (kind == "release") {
      e.kind = ScriptEvent::Kind::Release;
    } else if (kind == "swipe") {
      e.kind = ScriptEvent::Kind::Swipe;
      std::string d;
      if (!(ls >> d)) fail("swipe needs up, down, left or right");
      d = lower(d);
      // Positive y is up, matching the offsets that expand() adds to the screen centre.
      if (d == "up") e.dir = {0, 1};
      else if (d == "down") e.dir = {0, -1};
      else if (d == "left") e.dir = {-1, 0};
      else if (d == "right") e.dir = {1, 0};
      else fail("swipe needs up, down, left or right, found \"" + d + "\"");
    } else if (kind == "click") {
      e.kind = ScriptEvent::Kind::Click;
      readXY();
    } else if (kind == "press") {
      e.kind = ScriptEvent::Kind::Press;
      std::string rest;
      // Takes the whole rest of the line, so captions may contain spaces; the check for extra
      // words below therefore leaves Press out.
      std::getline(ls, rest);
      e.text = trim(rest);
      if (e.text.empty()) fail("press needs a button name or caption");
    } else {
      fail("unknown event \"" + kind + "\"");
    }
    std::string extra;
    if (e.kind != ScriptEvent::Kind::Press && (ls >> extra)) fail("unexpected \"" + extra + "\"");
    s.segments.back().events.push_back(std::move(e));
  }
  // Playback walks each segment forward with a single index and needs ascending frames. The sort
  // is stable, so events on the same frame keep their order in the text.
  for (auto& seg : s.segments)
    std::stable_sort(seg.events.begin(), seg.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return s;
}

InputScript InputScript::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read file");
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), path);
}

ScriptPlayer::ScriptPlayer(InputScript s) : script_(std::move(s)) {
  // An unnamed first segment plays from the start of the run; otherwise nothing plays until
  // apply() matches a scene.
  segmentActive_ = !script_.segments.empty() && script_.segments[0].scene.empty();
}

// True once the last segment is reached, its events are all expanded and no action is still
// waiting, such as the release that follows a key press.
bool ScriptPlayer::finished() const {
  return segment_ + 1 >= script_.segments.size() && queued_.empty() &&
         (segment_ >= script_.segments.size() || next_ >= script_.segments[segment_].events.size());
}

// Queues the actions for one event, stamped with run frames from at onwards. The lambdas capture
// by value because they may run in a later call to apply().
void ScriptPlayer::expand(const ScriptEvent& e, uint64_t at) {
  switch (e.kind) {
    case ScriptEvent::Kind::Key: {
      Key k = e.key;
      queued_.push_back({at, [k] { Input::pressKey(k); }});
      queued_.push_back({at + 1, [k] { Input::releaseKey(k); }});
      break;
    }
    case ScriptEvent::Kind::Touch: {
      Vec2 p = e.pos;
      queued_.push_back({at, [p] { Input::touchAt(p); }});
      break;
    }
    case ScriptEvent::Kind::Release:
      queued_.push_back({at, [] { Input::releaseTouch(); }});
      break;
    case ScriptEvent::Kind::Swipe: {
      Vec2 c{Screen::width() * 0.5f, Screen::height() * 0.5f};
      Vec2 d = e.dir;
      // Touches the centre and then points 20, 40 and 60 units along the direction on successive
      // frames, so the movement spans several frames; the release follows on the frame after the
      // last touch.
      for (int i = 0; i <= 3; ++i) queued_.push_back({at + uint64_t(i), [c, d, i] { Input::touchAt(c + d * (20.0f * i)); }});
      queued_.push_back({at + 4, [] { Input::releaseTouch(); }});
      break;
    }
    case ScriptEvent::Kind::Click: {
      Vec2 p = e.pos;
      queued_.push_back({at, [p] { Input::touchAt(p); }});
      queued_.push_back({at + 1, [] { Input::releaseTouch(); }});
      break;
    }
    case ScriptEvent::Kind::Press: {
      std::string t = e.text;
      int line = e.line;
      queued_.push_back({at, [t, line] {
                           // The handler is looked up when the action runs, not when it is queued.
                           // A missing handler is logged just like an unknown button.
                           bool ok = pressHandler && pressHandler(t);
                           if (!ok) Log::line(fw::format("INPUT press \"{0}\" (line {1}): no such button", t, line));
                         }});
      break;
    }
  }
}

void ScriptPlayer::apply(const std::string& sceneName, uint64_t runFrame, uint64_t sceneFrame, bool justStarted) {
  // The next segment starts when its scene becomes the running one.
  if (justStarted && segment_ + 1 < script_.segments.size()) {
    const std::string& want = script_.segments[segment_ + 1].scene;
    // Accepts the full name or its last path components: "Level1" matches "Worlds/Level1" but not
    // "MyLevel1", as a '/' must precede the match.
    bool match = want == sceneName ||
                 (sceneName.size() > want.size() && sceneName.compare(sceneName.size() - want.size(), want.size(), want) == 0 &&
                  sceneName[sceneName.size() - want.size() - 1] == '/');
    if (match) {
      // Moves on by one segment per scene start. Events of the old segment not yet expanded are
      // dropped, while actions already queued still run.
      ++segment_;
      segmentActive_ = true;
      next_ = 0;
      // The run frame at which the scene's frame was 0. With a base of 120, an event at frame 30
      // is due on run frame 150.
      base_ = runFrame - sceneFrame;
    }
  }
  if (segmentActive_ && segment_ < script_.segments.size()) {
    auto& ev = script_.segments[segment_].events;
    uint64_t local = script_.segments[segment_].scene.empty() ? runFrame : runFrame - base_;
    // Overdue events are included and are scheduled from the current run frame, not from the frame
    // they missed.
    while (next_ < ev.size() && ev[next_].frame <= local) {
      expand(ev[next_], runFrame);
      ++next_;
    }
  }
  if (queued_.size() > 1)
    std::stable_sort(queued_.begin(), queued_.end(), [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
  size_t done = 0;
  // The queue is sorted, so the first action with a later frame ends the loop; it and those after
  // it wait for a later call.
  for (; done < queued_.size() && queued_[done].frame <= runFrame; ++done) queued_[done].act();
  queued_.erase(queued_.begin(), queued_.begin() + long(done));
}

ScriptRecorder::ScriptRecorder(const std::string& path) : out_(std::make_unique<std::ofstream>(path)) {
  if (*out_) *out_ << "# recorded by fallwise\n";
}
// Defined here because the header only forward-declares std::ofstream, and unique_ptr needs the
// complete type to delete it.
ScriptRecorder::~ScriptRecorder() = default;
bool ScriptRecorder::ok() const { return out_ && bool(*out_); }

void ScriptRecorder::capture(const std::string& sceneName, uint64_t f, bool justStarted) {
  if (!ok()) return;
  auto& o = *out_;
  if (justStarted) o << "scene " << sceneName << "\n";
  for (size_t k = 1; k < size_t(Key::Count); ++k)
    if (Input::getKeyDown(Key(k))) o << f << " key " << keyName(Key(k)) << "\n";
  bool down = Input::touchCount() > 0;
  Vec2 p = Input::touchPosition();
  // Writes a touch when the finger lands or moves, so one held still adds no lines. Coordinates
  // lose their fraction: 10.7 is written as 10.
  if (down && (!wasDown_ || p != lastPos_)) o << f << " touch " << int(p.x) << " " << int(p.y) << "\n";
  if (!down && wasDown_) o << f << " release\n";
  wasDown_ = down;
  lastPos_ = p;
  // Flushing on each call hands the lines over at once, so a run that ends abruptly loses little.
  o.flush();
}

}  // namespace fw
