#pragma once
// Swipes (the first touch) and W/A/S/D turn gravity; Escape toggles the pause menu. There is no
// minimum swipe length: the first moving frame starts a swipe and every later moving frame
// judges the direction again from where it began.
#include "platform/math/vec.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class LevelManager;
class PhysicsController;

class UserInput : public fw::Component {
  FW_COMPONENT(UserInput)
 public:
  fw::Ref<LevelManager> manager;
  fw::Ref<PhysicsController> phControl;
  bool swiping = false;
  fw::Vec2 lastPosition{};  // screen pixels where the current swipe began

  void awake() override;
  void update() override;
};

}  // namespace fallwise
