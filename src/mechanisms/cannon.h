#pragma once
// Cannon: a turret whose barrel turns on a motorised hinge toward the hero and fires along itself
// when it points within 10 degrees of him and the line to him is clear (triggers never block
// it). A bullet that touches the hero fails the level; every bullet goes at its first contact.
// After each shot three lights come on one by one over reloadTime.
//
// The barrel's hinge is made in the scene: its motor's maximum torque and, for a turret that
// must not look everywhere, its limits, which bound the aim.
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class HingeJoint;
class Rigidbody;
}  // namespace fw

namespace fallwise {

class PlayerDoll;

class Cannon : public fw::Component {
  FW_COMPONENT(Cannon)
 public:
  static constexpr float kAimWindow = 10;    // degrees off the hero within which it may fire
  static constexpr float kTurnRate = 2;      // motor degrees per second per degree off
  static constexpr float kFlashTime = 0.1f;  // seconds the muzzle flash shows
  static constexpr float kSpawnAhead = 0.3f;  // bullet placed this many barrel lengths past the muzzle

  // Settings.
  float reloadTime = 1;
  float bulletSpeed = 10;
  fw::Ref<fw::GameObject> body;      // the barrel, with its rigid body and hinge
  fw::Ref<fw::GameObject> core;      // the pivot
  fw::Ref<fw::GameObject> fireHead;  // the muzzle, shown as the flash
  std::vector<fw::Ref<fw::GameObject>> lights;
  fw::Prefab bulletTemplate;

  // State.
  fw::Ref<fw::HingeJoint> motor;
  fw::Ref<fw::GameObject> player;  // the hero's torso
  fw::Ref<PlayerDoll> doll;
  bool readyToShoot = true;
  fw::Ref<fw::Rigidbody> bodyRigid;

  void shoot();

  // Degrees between the barrel and the line from the pivot to the hero, and the sign of the
  // turn toward him (+1 counter-clockwise), both in the plane.
  static float offAngle(fw::Vec2 barrel, fw::Vec2 toHero, float* turn = nullptr);
  // Whether the first solid collider on the ray from the muzzle toward the hero is his.
  // From the muzzle toward the hero, both where they stand this frame.
  bool clearLine(fw::Vec2 muzzle, fw::Vec2 target) const;

  void awake() override;
  void update() override;

 private:
  fw::Task shootRoutine();
  fw::Task recovery();
};

// Added by the cannon to each bullet it fires.
class CannonBullet : public fw::Component {
  FW_COMPONENT(CannonBullet)
 public:
  void onCollisionEnter(const fw::Collision& c) override;
};

}  // namespace fallwise
