#pragma once
// Small scenery: the gradient backdrop of the menus, the space backdrop's planet pick, a spinner,
// a layout aid, and two markers.
#include <cstdint>
#include <string>

#include "platform/render/image.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fallwise {

// Hides its children until a menu's backdrop panel asks for it (show()).
class GradBack : public fw::Component {
  FW_COMPONENT(GradBack)
 public:
  // The scene's backdrop, or none.
  static GradBack* of(const fw::Scene& scene);
  void awake() override;
  void show();
};

// Where a scene keeps its backdrop (GradBack::of).
struct GradBackSlot : fw::SceneService {
  explicit GradBackSlot(fw::Scene&) {}
  fw::Ref<GradBack> grad;
};

// Shows planet variant `earthNear` under its child "Earth", then removes itself.
class SpaceBg : public fw::Component {
  FW_COMPONENT(SpaceBg)
 public:
  int earthNear = 0;
  void awake() override;
};

// Spins its object by 2 degrees per rendered frame.
class rotate : public fw::Component {
  FW_COMPONENT(rotate)
 public:
  fw::Vec3 euler;
  void awake() override;

 private:
  fw::Task spin();
};

// Used only while a level is laid out; gone in the running game.
class ConstructAllig : public fw::Component {
  FW_COMPONENT(ConstructAllig)
 public:
  float alligX = 0.5f, alligY = 0.5f;
  void awake() override;
};

// A dead zone treats an object carrying it like the hero.
class TargetObject : public fw::Component {
  FW_COMPONENT(TargetObject)
};

class MainBall : public fw::Component {
  FW_COMPONENT(MainBall)
};

// F12 saves the next picture the cameras draw as a PNG in the data directory and logs
// "SCREENSHOT {path}" (or "SCREENSHOT FAILED {path}"). The first is "4KScreenshot.png"; later
// ones are numbered ("4KScreenshot-2.png", ...) so none is overwritten. Runs that draw nothing
// (headless without --screenshot) take none.
class ScreenShotTool : public fw::Component {
  FW_COMPONENT(ScreenShotTool)
 public:
  // Where the next capture goes in `dir`.
  static std::string nextPath(const std::string& dir);
  // Saves `picture` at nextPath(dir) and logs the line; answers whether it was written.
  static bool save(const fw::Image& picture, const std::string& dir);
  void update() override;
};

// The run's seed mixed with the scene's name and `salt`: a scene's scattered scenery is the same
// on every visit of a run, and two kinds of it scattered in one scene do not follow each other.
uint64_t sceneSeed(const fw::Scene& scene, uint64_t salt);

}  // namespace fallwise
