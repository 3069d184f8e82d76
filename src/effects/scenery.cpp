/*
 * Scenery components do most of their work as they wake: the backdrop hides its children and files
 * itself in the scene's slot, the planet pick switches variants and removes itself, and the
 * spinner starts a task that runs on. The screenshot tool polls a key each frame and hands the
 * drawn picture to a callback that picks a free file name. sceneSeed gives other scenery code a
 * repeatable seed per scene.
 */
#include "effects/scenery.h"

#include <filesystem>

#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/time/random.h"

namespace fallwise {

GradBack* GradBack::of(const fw::Scene& scene) {
  GradBackSlot* slot = scene.findService<GradBackSlot>();
  return slot ? slot->grad.get() : nullptr;
}

void GradBack::awake() {
  scene().service<GradBackSlot>().grad = this;
  for (fw::Transform* ch : transform().children()) ch->gameObject().setActive(false);
}

void GradBack::show() {
  for (fw::Transform* ch : transform().children()) ch->gameObject().setActive(true);
}

void SpaceBg::awake() {
  // The first variant is hidden before the pick is shown, so earthNear 0 turns child 0 off and on
  // again; in the other order it would stay hidden.
  if (fw::Transform* earth = transform().find("Earth")) {
    if (fw::Transform* first = earth->child(0)) first->gameObject().setActive(false);
    if (fw::Transform* pick = earth->child(earthNear)) pick->gameObject().setActive(true);
  }
  fw::destroy(this);
}

void rotate::awake() { startTask(spin()); }

fw::Task rotate::spin() {
  euler.z = transform().localRotation();
  for (;;) {
    euler.z += 2;
    transform().setLocalRotation(euler.z);
    co_await fw::endOfFrame();
    // Read back after the frame, so a rotation set by other code is built on rather than
    // overwritten. The step ignores frame time: 60 frames a second give 120 degrees.
    euler.z = transform().localRotation();
    co_await fw::nextFrame();
  }
}

void ConstructAllig::awake() { fw::destroy(this); }

FW_REGISTER(GradBack, fw::Component) { t.message("show", &GradBack::show); }
FW_REGISTER(SpaceBg, fw::Component) { t.field("earthNear", &SpaceBg::earthNear); }
FW_REGISTER(rotate, fw::Component) { t.field("euler", &rotate::euler); }
FW_REGISTER(ConstructAllig, fw::Component) {
  t.field("alligX", &ConstructAllig::alligX);
  t.field("alligY", &ConstructAllig::alligY);
}
FW_REGISTER(TargetObject, fw::Component) {}
FW_REGISTER(MainBall, fw::Component) {}
FW_REGISTER(ScreenShotTool, fw::Component) {}

std::string ScreenShotTool::nextPath(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::path(dir) / "4KScreenshot.png";
  if (!fs::exists(base, ec)) return base.string();
  for (int i = 2;; ++i) {
    fs::path p = fs::path(dir) / ("4KScreenshot-" + std::to_string(i) + ".png");
    if (!fs::exists(p, ec)) return p.string();
  }
}

bool ScreenShotTool::save(const fw::Image& picture, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string path = nextPath(dir);
  bool ok = !picture.empty() && picture.savePNG(path);
  fw::Log::line((ok ? "SCREENSHOT " : "SCREENSHOT FAILED ") + path);
  return ok;
}

void ScreenShotTool::update() {
  if (!fw::Input::getKeyDown(fw::Key::F12)) return;
  std::string dir = fw::Device::dataDir();
  // dir is captured by value because the callback runs after update has returned.
  fw::captureNextFrame([dir](fw::Image&& picture) { save(picture, dir); });
}

uint64_t sceneSeed(const fw::Scene& scene, uint64_t salt) {
  uint64_t h = salt;
  // unsigned char keeps bytes above 127 from being sign-extended, and the multiplication wraps at
  // 64 bits. An empty name leaves just the salt.
  for (unsigned char c : scene.name()) h = (h ^ c) * 1099511628211ull;
  return fw::Random::currentSeed() ^ h;
}

}  // namespace fallwise
