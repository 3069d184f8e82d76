#pragma once
// Contact reporters that the hero attaches to its body parts at start-up.
#include <map>
#include <memory>
#include <set>

#include "platform/scene/type_info.h"

namespace fallwise {

class PlayerDoll;

// On each body part that can daze the hero: reports solid contacts with outside objects to the
// hero's touch memory. Several colliders of one outside object count as one touch.
class BodyPartCollider : public fw::Component {
  FW_COMPONENT(BodyPartCollider)
 public:
  fw::Ref<PlayerDoll> parent;
  // Instance ids of the hero's own parts (shared by all of the hero's body-part colliders).
  std::shared_ptr<std::set<int>> allowToCollide;

  void onCollisionEnter(const fw::Collision& c) override;
  void onCollisionExit(const fw::Collision& c) override;

  // The same as a contact report, for tests and tools.
  void contactBegan(fw::GameObject* other, fw::Vec2 relativeVelocity);
  void contactEnded(fw::GameObject* other);

 private:
  std::map<int, int> contacts_;  // open contacts per outside object
};

// On each leg: whether it touches anything (the hero's own parts count too).
class LegGroundDetector : public fw::Component {
  FW_COMPONENT(LegGroundDetector)
 public:
  bool isOnGround = false;
  std::map<int, int> objsIn;  // open contacts per object, by instance id

  void onCollisionEnter(const fw::Collision& c) override;
  void onCollisionExit(const fw::Collision& c) override;
  void contactBegan(fw::GameObject* other);
  void contactEnded(fw::GameObject* other);
};

}  // namespace fallwise
