#pragma once
// Animation timelines in JSON, shared by the frame-based Animator and the skeletal stand-in.
//
//   {"default": "idle",                       (state/animation started by itself; optional)
//    "clips": {                               ("states" and "animations" are accepted too)
//      "idle": {"length": 1.0, "loop": true,
//        "tracks": [
//          {"path": "Arm", "property": "position", "keys": [[0, [0, 0]], [0.5, [0, 0.2]], [1, [0, 0]]]},
//          {"path": "Arm", "property": "rotation", "keys": [[0, 0], [1, 90]]},
//          {"path": "Arm", "property": "scale",    "keys": [[0, [1, 1]], [1, [2, 2]]]},
//          {"path": "Face", "property": "sprite",  "keys": [[0, "sprites/a.svg"], [0.5, "sprites/b.svg"]]},
//          {"path": "Face", "property": "color",   "keys": [[0, [1, 1, 1, 1]], [1, "#ffffff00"]]},
//          {"path": "Glow", "property": "active",  "keys": [[0, true], [0.5, false]]},
//          {"path": "Head", "property": "attachment", "keys": [[0, "happy"], [0.8, "blink"]]}],
//        "events": [{"time": 1.0, "name": "diskMoved"}, {"time": 0.5, "name": "hit", "arg": 2}]}},
//    "slots": {"Head": {"path": "Body/Head", "attachments": {"happy": "sprites/h.svg"}, "default": "happy"}}}
//
// Paths are below the animated object ("" is the object itself). position, rotation, scale and
// color interpolate linearly between keys; sprite, active and attachment step (the last key at
// or before the time holds). "color" sets a SpriteRenderer's or a UI Graphic's colour; "sprite"
// a SpriteRenderer's or a UI Image's sprite. Missing paths are skipped.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/type_info.h"
#include "platform/scene/value.h"

namespace fw {

class GameObject;

struct TimelineKey {
  float time = 0;
  std::variant<float, Vec3, Color, bool, std::string> value;
};

struct TimelineTrack {
  enum class Property { Position, Rotation, Scale, Sprite, Color, Active, Attachment };
  std::string path;
  Property property = Property::Position;
  std::vector<TimelineKey> keys;  // by time
};

struct TimelineEvent {
  float time = 0;
  std::string name;
  MessageArg arg;
};

struct TimelineClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<TimelineTrack> tracks;
  std::vector<TimelineEvent> events;  // by time
};

struct TimelineSlot {
  std::string path;                                // object of the slot, below the animated object
  std::map<std::string, std::string> attachments;  // name -> sprite path (optional)
  std::string defaultAttachment;
};

class SpriteRenderer;
namespace ui {
class Graphic;
class Image;
}  // namespace ui

// What a clip's tracks act on below one root: looked up on first use and kept while no object's
// place, name or existence changes and the object's components stay (one per animation).
struct TrackTargets {
  struct Target {
    bool found = false;
    size_t key = 0;  // key at or before the last time posed, where the next search starts
    GameObject* object = nullptr;
    uint64_t components = 0;  // the object's component list the ones below were found in
    bool looked[3] = {false, false, false};
    SpriteRenderer* sprite = nullptr;
    ui::Graphic* graphic = nullptr;
    ui::Image* image = nullptr;
  };
  const TimelineClip* clip = nullptr;
  const GameObject* root = nullptr;
  uint64_t epoch = 0;
  std::vector<Target> tracks;
};

class Timeline {
 public:
  // Throws std::runtime_error with a one-line message on malformed text.
  static std::shared_ptr<const Timeline> parse(const std::string& text, const std::string& file);

  const TimelineClip* find(const std::string& name) const;
  const std::map<std::string, TimelineClip>& clips() const { return clips_; }
  const std::map<std::string, TimelineSlot>& slots() const { return slots_; }
  const std::string& defaultClip() const { return default_; }

  // Poses the object's children as `clip` stands at `time` seconds.
  static void apply(GameObject& root, const TimelineClip& clip, float time, TrackTargets* targets = nullptr);
  // Events with a time in (from, to] (from < 0 includes time 0), in order.
  static void eventsBetween(const TimelineClip& clip, float from, float to, std::vector<const TimelineEvent*>& out);

 private:
  std::map<std::string, TimelineClip> clips_;
  std::map<std::string, TimelineSlot> slots_;
  std::string default_;
};

// A timeline file field: "anim/disk.json" in scene files, read and checked when the scene loads
// (a malformed file fails the load with a message naming it). Files are parsed once and shared.
struct TimelineAsset {
  std::string path;
  std::shared_ptr<const Timeline> timeline;
  explicit operator bool() const { return timeline != nullptr; }
  // Throws LoadError naming the file on a missing or malformed file.
  static TimelineAsset load(const std::string& path);
  static TimelineAsset fromText(const std::string& text, const std::string& name);
};

template <>
struct FieldTraits<TimelineAsset> {
  static void read(Node j, TimelineAsset& v, LoadContext& c);
  static Value write(const TimelineAsset& v, SaveContext&) {
    return v.path.empty() ? Value() : Value(v.path);
  }
};

}  // namespace fw
