#pragma once
// The conveyor level's machinery. The main camera scrolls right (MovingCamera) and the conveyor
// field rides along with it. Loose bodies ahead of the field's front hang weightless and still;
// once the front has passed a body it falls normally, and from then on it is carried left at
// 2 units per second whenever it touches the field's belt (the field's trigger) or gets ahead of
// the front again. The hero is never held: ahead of the front or on the belt he is carried left.
// Two copies of the belt's picture scroll endlessly along their local y axis.
//
// The culling manager (Conveer::HideUnused, on an object that moves with the view) shows the
// objects registered with it when they are near, hides those far ahead and destroys those left
// behind. Conveer::ConveerItem registers its object and goes; ConveerBg hands the level's
// background to the auto-scroll camera and goes.
#include <map>
#include <set>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

namespace fw {
class Rigidbody;
}

namespace fallwise {

class LevelManager;
class PhysicsController;
class PlayerDoll;

class ConveerField : public fw::Component {
  FW_COMPONENT(ConveerField)
 public:
  static constexpr float kCarrySpeed = 2;  // units per second to the left
  // When skin2 rises above this local y, skin1 jumps kSkinStep below it and the two swap.
  static constexpr float topPoint = -5.74f;
  static constexpr float kSkinStep = 12.4225f;

  static ConveerField* instance;

  // Settings.
  fw::Ref<fw::GameObject> skin1, skin2;  // the belt's two pictures; skin2 is the one tested
  float vspeed = 0.05f;                  // the pictures' scroll speed along their local y

  // State.
  fw::Ref<LevelManager> man;
  fw::Ref<PhysicsController> phys;
  fw::Ref<PlayerDoll> doll;
  float speed = 0;  // to the right, the main camera's auto-scroll speed
  float y = 0, z = 0;

  // Carries the body left, keeping its vertical speed.
  static void moveLeft(fw::Rigidbody* body);

  // The field's front (its x) and where the belt's pictures stand, for saving and restoring the
  // level. setFront keeps the field's height and depth; a body the front has already passed
  // stays passed.
  float front() const;
  void setFront(float x);
  float beltPhase() const;  // skin2's local y
  void setBeltPhase(float skin2LocalY);

  // What the field makes of a body: waiting ahead of the front, passed by it, or carried.
  enum class BodyState { Waiting, Reached, Carried };
  BodyState stateOf(const fw::GameObject* go) const;
  bool passed(const fw::GameObject* go) const;
  bool touching(const fw::GameObject* go) const;

  void awake() override;
  void update() override;
  void onDestroy() override;
  void onTriggerEnter(fw::Collider& other) override;
  void onTriggerExit(fw::Collider& other) override;

 private:
  void sortBody(fw::Rigidbody* body, float f);
  void scrollBelt(float dt);

  std::set<int> inner_;           // instance ids of the bodies the front has passed
  std::map<int, int> inContact_;  // instance id -> colliders of it overlapping the belt
};

namespace Conveer {

class HideUnused : public fw::Component {
  FW_COMPONENT(HideUnused)
 public:
  static constexpr float kShowDistance = 14;
  static HideUnused* instance;

  std::vector<fw::Ref<fw::GameObject>> objs;

  void add(fw::GameObject* go);
  // Objects that are still registered and not yet destroyed.
  int liveCount() const;

  void awake() override;
  void update() override;
  void onDestroy() override;
};

// Registers its object with the culling manager as soon as there is one, then removes itself.
class ConveerItem : public fw::Component {
  FW_COMPONENT(ConveerItem)
 public:
  void awake() override;

 private:
  fw::Task registerWhenReady();
};

}  // namespace Conveer

// On the level's background: the auto-scroll camera drives it from the first frame on.
class ConveerBg : public fw::Component {
  FW_COMPONENT(ConveerBg)
 public:
  void update() override;
};

}  // namespace fallwise
