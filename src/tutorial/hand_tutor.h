#pragma once
// An animated hand that shows the one swipe the level accepts while it runs. Doing the swipe (or
// gravity already pointing that way) dismisses it and notifies the next hint, so a level can chain
// hints: the waiting one has Active false and gets "run" as the previous one's OnCompleteMess.
#include <string>

#include "core/level_manager.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class HandTutor : public fw::Component {
  FW_COMPONENT(HandTutor)
 public:
  fw::Ref<fw::GameObject> Hand;   // the hand sprite
  fw::Ref<fw::GameObject> Trace;  // the stretched trail behind it
  fw::Vec2 Shift{3, 0};           // the hand's travel, world units
  float MaxScale = 1;             // the trail's x scale at the end of the travel
  bool Active = true;             // false: waits for run()
  LevelManager::Direction targetDirection = LevelManager::Direction::Right;
  fw::Ref<fw::GameObject> OnCompleteObj;
  std::string OnCompleteMess;

  static constexpr float START_DELAY = 0.5f;
  static constexpr float SWEEP_TIME = 1.0f;

  void run();

  void awake() override;
  void update() override;

 private:
  fw::Task startRoutine();
  fw::Task handMotion();
  void setShown(bool shown);
  fw::TaskHandle starter_, motion_;
};

}  // namespace fallwise
