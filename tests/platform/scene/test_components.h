/*
 * Supplies Probe, whose callbacks append "label.event" lines to one shared trace that tests read
 * back in order, and Settings, whose fields cover many kinds of value that a scene file can hold.
 */
#pragma once
// Small component types that record what the object model does to them.
#include <string>
#include <vector>

#include "platform/scene/prefab.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fwtest {

// An inline function with a static inside gives all test files the same list, made at first use.
inline std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}

class Probe : public fw::Component {
  FW_COMPONENT(Probe)
 public:
  std::string label = "p";
  int updates = 0;
  bool destroySelfOnUpdate = false;
  void awake() override { trace().push_back(label + ".awake"); }
  void onEnable() override { trace().push_back(label + ".enable"); }
  void start() override { trace().push_back(label + ".start"); }
  void update() override {
    // Counted before the destroy, which takes the object away while its components are still being
    // updated.
    ++updates;
    if (destroySelfOnUpdate) fw::destroy(&gameObject());
  }
  void onDisable() override { trace().push_back(label + ".disable"); }
  void onDestroy() override { trace().push_back(label + ".destroy"); }
  void ping() { trace().push_back(label + ".ping"); }
  void setLabel(std::string s) { label = std::move(s); }
  void addUpdates(int n) { updates += n; }
  // Keeps the probe it is handed (a component argument).
  void pair(Probe* other) { partner = other; }
  fw::Ref<Probe> partner;
};

// Angry is 5 and Sleepy 6, so a value is not its place in the list and a name lookup by position
// would go wrong.
enum class Mood { Calm, Angry = 5, Sleepy };

struct Entry {
  std::string text;
  int count = 0;
  fw::Ref<fw::GameObject> target;
};

class Settings : public fw::Component {
  FW_COMPONENT(Settings)
 public:
  int i = 1;
  float f = 0.5f;
  bool b = false;
  std::string s = "x";
  fw::Vec2 v2{};
  fw::Vec3 v3{};
  fw::Color c{};
  Mood mood = Mood::Calm;
  std::vector<int> list;
  std::vector<Entry> entries;
  fw::Ref<fw::GameObject> other;
  fw::Ref<Probe> probe;
  fw::Prefab tmpl;
  fw::TextAsset text;
};

}  // namespace fwtest

FW_ENUM(fwtest::Mood, Calm, Angry, Sleepy)
FW_DECLARE_RECORD(fwtest::Entry)
