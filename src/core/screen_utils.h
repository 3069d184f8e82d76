#pragma once
// Screen fitting for 4:3, 16:9 and 16:10 windows and every other shape, device-class answers, a segment test, and the
// auto-scroll camera.
#include "platform/scene/type_info.h"

namespace fallwise {

class LevelManager;
class PhysicsController;

class Utils {
 public:
  enum class Aspect { A4x3 = 0, A16x9 = 1, A16x10 = 2 };
  static Aspect aspectOf(float width, float height);
  static Aspect currentAspect();
  static float viewFactor(Aspect a);
  // The factor a camera gets on a w x h window: its class's, except that windows narrower than
  // 4:3 keep the 4:3 view's width and show more above and below.
  static float fitFactor(float width, float height);
  static float currentFitFactor();

  // Widens every enabled camera of the running scene for the narrower screens. Once per scene:
  // later calls in the same scene do nothing; when the window's shape changes afterwards the
  // cameras are refitted to the new shape.
  static void fixCamerasSize();
  static bool is4x3();
  static bool isDeviceStrong() { return false; }
  static bool isDeviceVeryWeak() { return true; }
  static bool doesLinesCross(fw::Vec2 a, fw::Vec2 b, fw::Vec2 c, fw::Vec2 d);
};

// Put into a scene by fixCamerasSize: refits the cameras when the window's aspect class changes.
class ScreenFitter : public fw::Component {
  FW_COMPONENT(ScreenFitter)
 public:
  float appliedFactor = 1;
  void update() override;
  void refit();
};

class MovingCamera : public fw::Component {
  FW_COMPONENT(MovingCamera)
 public:
  static MovingCamera* instance;  // the live auto-scroll camera

  float speed = 1;
  float maxShift = 0;
  fw::Ref<fw::GameObject> outline;
  fw::Ref<fw::GameObject> bg;
  fw::Ref<LevelManager> man;        // taken when the level starts
  fw::Ref<PhysicsController> phys;

  void awake() override;
  void update() override;
  void onDestroy() override;
  // Puts the camera at tarPos and shifts the background, outline, level manager and ground
  // indicator along, as scrolling there would have.
  void shiftAll(fw::Vec3 tarPos);
};

}  // namespace fallwise
