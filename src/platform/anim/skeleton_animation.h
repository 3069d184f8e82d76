#pragma once
// Skeletal animation stand-in: named animations from a JSON timeline that pose the object's
// children (the "bones"), a loop flag and time scale, slots whose attachment can be swapped, and
// named events. Advanced by Time::deltaTime() x timeScale; a time scale of 0 (own or global)
// freezes it and fires nothing. Each event fires once per pass, to every subscriber and as a
// named message to the object.
//
// Scene files: {"type": "SkeletonAnimation", "skeleton": "anim/goo_face.json",
//               "animationName": "idle", "loop": true, "timeScale": 1}
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/timeline.h"
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fw {

class SkeletonAnimation;

// A place on the skeleton that shows one attachment at a time: either one of the slot object's
// children (by name; the others are hidden) or a sprite named in the timeline's slot table.
class Slot {
 public:
  const std::string& name() const { return name_; }
  GameObject* object() const { return object_.get(); }
  const std::string& attachment() const { return attachment_; }

 private:
  friend class SkeletonAnimation;
  std::string name_;
  Ref<GameObject> object_;
  std::string attachment_;
};

class SkeletonAnimation : public Component {
  FW_COMPONENT(SkeletonAnimation)
 public:
  TimelineAsset skeleton;          // the timeline file
  std::string animationName;   // started when created; empty: the timeline's "default"
  bool loop = true;
  float timeScale = 1;

  // Starts `name` from its beginning. Unknown names log one line and keep the current one.
  void setAnimation(const std::string& name, bool loop);
  const std::string& currentAnimation() const { return current_; }
  float trackTime() const { return time_; }
  bool isComplete() const;  // a non-looping animation reached its end
  bool hasAnimation(const std::string& name) const;

  Slot* findSlot(const std::string& name);
  // Answers false when the slot or attachment is unknown. An empty name hides the slot.
  bool setAttachment(const std::string& slot, const std::string& attachment);

  using EventFn = std::function<void(SkeletonAnimation&, const std::string& eventName)>;
  // Answers an id for unsubscribe.
  int subscribe(EventFn fn);
  void unsubscribe(int id);
  void advance(float dt);  // tests and update()

  void awake() override;
  void update() override;

 private:
  void fire(const TimelineEvent& e);
  void buildSlots();
  const TimelineClip* clip_ = nullptr;
  TrackTargets targets_;
  std::string current_;
  float time_ = 0;
  unsigned generation_ = 0;  // bumped by every (re)start, so event handlers can restart safely
  bool atPassStart_ = false;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::pair<int, EventFn>> subscribers_;
  int nextId_ = 1;
};

}  // namespace fw
