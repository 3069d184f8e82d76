#pragma once
// Moving wall: a lethal trigger that sweeps the level to the right at the auto-scroll camera's
// speed. It kills the hero on touch and smashes every loose body it meets, leaving a short-lived
// burst where it was. It stops for good when the level is won or lost and pauses while the
// level's physics is stopped. At most one per level.
//
// The template gives it a kinematic body, so it sees dynamic bodies (the hero, crates) and
// ignores the static level walls it passes.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class LevelManager;
class PhysicsController;

class MovingWall : public fw::Component {
  FW_COMPONENT(MovingWall)
 public:
  static constexpr float kBangLife = 1;  // seconds a burst stays

  // The live moving wall, or none (read by the conveyor saver).
  static MovingWall* instance;

  // Settings.
  fw::Prefab bangTemplate;
  float speed = 1;  // units per second; the main camera's auto-scroll speed when it has one

  // State.
  fw::Ref<LevelManager> man;
  fw::Ref<PhysicsController> phys;
  float y = 0, z = 0;

  void awake() override;
  void update() override;
  void onDestroy() override;
  void onTriggerEnter(fw::Collider& other) override;
};

}  // namespace fallwise
