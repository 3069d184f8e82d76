#pragma once
// Moving platform: a wall piece that shuttles inside a box around the place where it was
// activated, pausing at each end, optionally taking a companion object along.
//
// The platform's pose follows the planned path below, but it is moved as a kinematic body whose
// velocity covers the step to the next planned point. So what rests on it is carried by contact
// and friction instead of being left behind by a teleport. A platform without a rigid body is
// given a kinematic one at activation.
//
// Planned path, per frame while active (dt = frame time): the pause left runs down first; then
// on each moving axis the point advances by dt × the axis's velocity and, past an end of the
// box, stops at the end, turns to ±speed and starts one pause holding both axes.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"

namespace fw {
class Rigidbody;
}

namespace fallwise {

class PhysicsController;

class MovingPlatform : public fw::Component {
  FW_COMPONENT(MovingPlatform)
 public:
  // Settings: how far it may go from its start, which axes move (0: none; otherwise the sign and
  // factor of the first velocity), units per second, the pause at each end.
  int left = 0, right = 0, up = 0, down = 0;
  int wayX = 0, wayY = 0;
  float speed = 0;
  float stayTime = 0;
  fw::Ref<fw::GameObject> contour;
  // Set in a scene, the platform activates itself before its first frame.
  bool active = false;

  // State.
  fw::Vec3 minPos{}, maxPos{};
  fw::Vec3 contourShift{};
  float z = 0;
  float mulX = 0, mulY = 0;
  float needWait = 0;
  fw::Vec2 planned{};  // where the path says the platform is now

  // Reached by name (a button's message) and by the wall manager.
  void activate();

  // One frame of the planned path (exposed for tests).
  void advance(float dt);

  void start() override;
  void update() override;

 private:
  fw::Ref<fw::Rigidbody> body_;
  fw::Ref<PhysicsController> phys_;
};

}  // namespace fallwise
