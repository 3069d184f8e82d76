#pragma once
// Input scripts (--input) and recordings (--record), one event per line, '#' starts a comment:
//   <frame> key <NAME> | touch <x> <y> | release | swipe <up|down|left|right> | click <x> <y> |
//   press <text> ;  scene <NAME> makes the following frames count from the frame on which that
//   scene becomes the running scene.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace fw {

struct ScriptEvent {
  enum class Kind { Key, Touch, Release, Swipe, Click, Press };
  Kind kind = Kind::Key;
  uint64_t frame = 0;
  Key key = Key::None;
  Vec2 pos{};
  Vec2 dir{};
  std::string text;
  int line = 0;
};

struct ScriptSegment {
  std::string scene;  // empty: counts from the start of the run
  std::vector<ScriptEvent> events;
};

struct InputScript {
  std::vector<ScriptSegment> segments;
  // Throws std::runtime_error "file:line: message" on a malformed line.
  static InputScript parse(const std::string& text, const std::string& file);
  static InputScript load(const std::string& path);
};

// Plays a script into Input, frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript s);
  // Called once per frame after any scene switch, with the running scene's name, the frame
  // number of the run and the frame number within the running scene.
  void apply(const std::string& sceneName, uint64_t runFrame, uint64_t sceneFrame, bool sceneJustStarted);
  bool finished() const;
  // Buttons are pressed by the UI, which installs this.
  static inline std::function<bool(const std::string&)> pressHandler;

 private:
  struct Timed {
    uint64_t frame;
    std::function<void()> act;
  };
  void expand(const ScriptEvent& e, uint64_t base);
  InputScript script_;
  size_t segment_ = 0;
  bool segmentActive_ = false;
  uint64_t base_ = 0;
  size_t next_ = 0;
  std::vector<Timed> queued_;
};

// Writes what the player did, in the script format.
class ScriptRecorder {
 public:
  explicit ScriptRecorder(const std::string& path);
  ~ScriptRecorder();
  bool ok() const;
  void capture(const std::string& sceneName, uint64_t sceneFrame, bool sceneJustStarted);

 private:
  std::unique_ptr<std::ofstream> out_;
  bool wasDown_ = false;
  Vec2 lastPos_{-1, -1};
};

}  // namespace fw
