#pragma once
// The level's goal: a trigger area behind a two-leaf sliding door. The door opens while the hero
// is near; the hero's torso inside the area wins the level. A leaf narrows to openScale of its
// width as it slides open, so it can tuck behind the frame's post instead of sticking out past it.
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

namespace fallwise {

class PlayerDoll;

class Exit : public fw::Component {
  FW_COMPONENT(Exit)
 public:
  // Settings.
  fw::Ref<fw::GameObject> leftDoor;
  fw::Ref<fw::GameObject> rightDoor;
  float closeL = -0.24f;  // replaced at start by the leaves' placed local x
  float closeR = 0.34f;
  float openL = -0.87f;
  float openR = 1.08f;
  float openScale = 1;  // a leaf's x scale when fully open, relative to its placed scale

  // Taken at start: a leaf only ever moves along its local x.
  float yL = 0, yR = 0, zL = 0, zR = 0;
  fw::Vec3 scaleL{1, 1, 1}, scaleR{1, 1, 1};

  fw::Ref<PlayerDoll> doll;
  bool opened = false;
  fw::TaskHandle doorProcActive;

  // Closer than this to the exit (squared, all three axes) opens the door.
  static constexpr float OPEN_DIST_SQR = 4;
  // Door stroke progress per second.
  static constexpr float DOOR_SPEED = 10.5f;

  void open();
  void close();

  void awake() override;
  void update() override;
  void onTriggerEnter(fw::Collider& other) override;
  void onTriggerStay(fw::Collider& other) override;

 private:
  fw::Task doorProc(bool toOpen);
  void checkGoal(fw::Collider& other);
  void placeLeaves(float xL, float xR);
};

}  // namespace fallwise
