/*
 * Fits orthographic cameras to the window's shape, tests whether two segments cross, and runs the
 * auto-scrolling camera. The window's ratio picks the nearest row of kAspects, and that row's
 * factor multiplies the cameras' sizes. fixCamerasSize() does this once and leaves a ScreenFitter
 * in the scene, which rescales when the factor changes. MovingCamera stands still until the
 * level's start callback gives it the level manager, then carries the background, outline, manager
 * and ground indicator along by its own step.
 */
#include "core/screen_utils.h"

#include <cmath>

#include "core/ground_indicator.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {
// A row's index is its Utils::Aspect value, so the table and the enum must keep the same order.
struct AspectRow {
  float ratio;
  float factor;
};
// In tie-break order.
constexpr AspectRow kAspects[] = {
    {1.3333334f, 1.3f},        // 4x3
    {1.7777778f, 1.0f},        // 16x9
    {1.6f, 1.1169649f},        // 16x10
};
}  // namespace

// A ratio of 1.5 is 0.167 from 4:3, 0.278 from 16:9 and 0.1 from 16:10, so it counts as 16:10. A
// height of zero gives ratio 0 and ends up as 4:3.
Utils::Aspect Utils::aspectOf(float width, float height) {
  float r = height > 0 ? width / height : 0;
  int best = 0;
  float bestDist = std::fabs(r - kAspects[0].ratio);
  for (int i = 1; i < 3; ++i) {
    float d = std::fabs(r - kAspects[i].ratio);
    if (d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return Aspect(best);
}

Utils::Aspect Utils::currentAspect() { return aspectOf(float(fw::Screen::width()), float(fw::Screen::height())); }

float Utils::viewFactor(Aspect a) { return kAspects[int(a)].factor; }

// A square window has ratio 1 and gets 1.3 * 1.3333 / 1, about 1.73; at exactly 4:3 the same
// formula gives 1.3, so there is no jump.
float Utils::fitFactor(float width, float height) {
  float factor = viewFactor(aspectOf(width, height));
  float r = height > 0 ? width / height : 0;
  const AspectRow& narrowest = kAspects[int(Aspect::A4x3)];
  // Levels are laid out to fit the 4:3 view's width; a narrower window would cut their sides.
  if (r > 0 && r < narrowest.ratio) factor = narrowest.factor * narrowest.ratio / r;
  return factor;
}

float Utils::currentFitFactor() { return fitFactor(float(fw::Screen::width()), float(fw::Screen::height())); }

void Utils::fixCamerasSize() {
  fw::Scene* scene = fw::Scene::current();
  if (!scene || scene->findObjectOfType<ScreenFitter>(true)) return;
  float factor = currentFitFactor();
  for (fw::Camera* cam : fw::Camera::allCameras(*scene)) cam->orthographicSize *= factor;
  auto* fitter = scene->createObject("ScreenFitter")->addComponent<ScreenFitter>();
  // Without this the fitter would start from 1 and its first update would scale the cameras a
  // second time.
  fitter->appliedFactor = factor;
}

void ScreenFitter::update() {
  if (Utils::currentFitFactor() != appliedFactor) refit();
}

// Only the ratio of new to old factor is applied, so no original sizes need storing: going from
// 16:9 to 4:3 turns size 5 into 6.5, and going back restores 5.
void ScreenFitter::refit() {
  float factor = Utils::currentFitFactor();
  if (appliedFactor <= 0) appliedFactor = 1;
  for (fw::Camera* cam : fw::Camera::allCameras(scene())) cam->orthographicSize *= factor / appliedFactor;
  appliedFactor = factor;
}

bool Utils::is4x3() { return currentAspect() == Aspect::A4x3; }

// The segments cross when each one's ends lie on different sides of the other. A point exactly on
// the line counts as the positive side, so segments on one common line give false.
bool Utils::doesLinesCross(fw::Vec2 a, fw::Vec2 b, fw::Vec2 c, fw::Vec2 d) {
  auto side = [](fw::Vec2 p, fw::Vec2 q, fw::Vec2 s) { return fw::Vec2::cross(s - q, p - q) >= 0 ? 1 : -1; };
  return side(a, c, d) != side(b, c, d) && side(c, a, b) != side(d, a, b);
}

// ---- auto-scroll camera -------------------------------------------------------------------

namespace {
void shiftX(fw::GameObject* go, float dx) {
  if (!go) return;
  fw::Vec3 p = go->transform().position();
  go->transform().setPosition(fw::Vec3(p.x + dx, p.y, p.z));
}
}  // namespace

MovingCamera* MovingCamera::instance = nullptr;

void MovingCamera::onDestroy() {
  // A newer camera may have taken over `instance`, and its entry must survive this one's end.
  if (instance == this) instance = nullptr;
}

void MovingCamera::awake() {
  instance = this;
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    man = &lm;
    phys = lm.physics();
    // This camera drives the background from now on.
    if (fw::Ref<fw::GameObject> levelBg = lm.takeMovableBg()) bg = levelBg;
  });
  // The outline is only drawn: its pieces lose their colliders.
  const fw::TypeInfo* colliderType = fw::TypeRegistry::find("Collider");
  if (outline && colliderType) {
    for (fw::Transform* ch : outline->transform().children())
      for (auto& c : ch->gameObject().components())
        if (c->isAlive() && c->typeInfo().isA(*colliderType)) {
          fw::destroy(c.get());
          break;
        }
  }
}

void MovingCamera::update() {
  if (!man) return;
  if (man->ballDamaged || man->winCalled) return;
  if (!phys || !phys->isActive()) return;
  fw::Vec3 p = transform().position();
  // Tested before the step, so the camera can pass maxShift by part of one step: from 9.95 with
  // limit 10 and step 0.1 it stops at 10.05.
  if (p.x >= maxShift) return;
  float s = speed * fw::Time::deltaTime();
  if (s == 0) return;
  transform().setPosition(fw::Vec3(p.x + s, p.y, -10));
  shiftX(bg.get(), s);
  shiftX(outline.get(), s);
  shiftX(&man->gameObject(), s);
  if (man->groundIndicator) shiftX(&man->groundIndicator->gameObject(), s);
}

void MovingCamera::shiftAll(fw::Vec3 tarPos) {
  if (!man) return;
  // The old x has to be read before the move, or dx would be zero. Only x is passed on; the y and
  // z of tarPos affect the camera alone.
  float a = transform().position().x;
  transform().setPosition(tarPos);
  float dx = tarPos.x - a;
  shiftX(bg.get(), dx);
  shiftX(outline.get(), dx);
  shiftX(&man->gameObject(), dx);
  if (man->groundIndicator) shiftX(&man->groundIndicator->gameObject(), dx);
}

FW_REGISTER(ScreenFitter, fw::Component) { t.field("appliedFactor", &ScreenFitter::appliedFactor); }

FW_REGISTER(MovingCamera, fw::Component) {
  t.field("speed", &MovingCamera::speed);
  t.field("maxShift", &MovingCamera::maxShift);
  t.field("outline", &MovingCamera::outline);
  t.field("bg", &MovingCamera::bg);
}

}  // namespace fallwise
