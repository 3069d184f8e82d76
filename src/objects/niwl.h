#pragma once
// Drag zone: a trigger area that brakes what moves through it, at every physics step of the
// overlap: the hero through its torso only and, when asked, loose gravity-following objects.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class Rigidbody;
}

namespace fallwise {

class PlayerDoll;

class Niwl : public fw::Component {
  FW_COMPONENT(Niwl)
 public:
  // Settings.
  bool grabPlayer = true;
  bool grabObjects = false;
  float friction = 0;  // per second

  // State.
  fw::Ref<fw::Rigidbody> ballRigid;
  fw::Ref<PlayerDoll> doll;

  // One step's braking of velocity v.
  static fw::Vec2 braked(fw::Vec2 v, float friction, float dt) { return v - v * (friction * dt); }

  void awake() override;
  void onTriggerStay(fw::Collider& other) override;

 private:
};

}  // namespace fallwise
