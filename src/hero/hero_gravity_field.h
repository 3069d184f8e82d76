#pragma once
// A hero that carries its own gravity (the captain): once the level takes this hero in, the
// level's physics pulls toward the hero's torso within `radius`, and a marker shows the circle.
// On the hero template's root, listed before PlayerDoll so it is listening when the hero
// registers (the field must be on before the level applies its start gravity).
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class HeroGravityField : public fw::Component {
  FW_COMPONENT(HeroGravityField)
 public:
  float radius = 3.1f;

  void awake() override;

 private:
  void activate();
};

}  // namespace fallwise
