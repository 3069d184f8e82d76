#pragma once
// Swipes (the first touch), the keys bound in the settings (W/A/S/D by default, by position) and
// a gamepad's d-pad and stick turn gravity; Escape (and the pause key) toggles the pause menu,
// which also opens by itself when the window loses the focus during play. There is no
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
