#include "platform/engine/frontend.h"

#include "platform/anim/animator.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/audio/audio.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/window/window_frontend.h"

namespace fw {

namespace {
// The presentation types register from static initialisers in a static library; naming them
// here keeps their object files in every program that makes a frontend.
void keepPresentationTypes() {
  (void)Camera::staticType();
  (void)SpriteRenderer::staticType();
  (void)PointLight::staticType();
  (void)Primitive::staticType();
  (void)ui::Canvas::staticType();
  (void)ui::RectTransform::staticType();
  (void)ui::Text::staticType();
  (void)ui::Image::staticType();
  (void)ui::Button::staticType();
  (void)ui::ScrollRect::staticType();
  (void)Animator::staticType();
  (void)SkeletonAnimation::staticType();
  (void)AudioSource::staticType();
}
}  // namespace

std::unique_ptr<Frontend> createFrontend(const FrontendOptions& opts) {
  keepPresentationTypes();
  ui::UISystem::installPressHandler();
  installPhysicsDebugDrawing();
  if (!opts.headless) return createWindowFrontend(opts);  // null when no window can be opened
  if (opts.offscreen) return createOffscreenFrontend(opts);
  return std::make_unique<Frontend>();
}

}  // namespace fw
