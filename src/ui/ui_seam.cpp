/*
 * Lets menu code read and change widgets through a scene object alone. The widget calls look up
 * the component first and fall back to doing nothing or to a neutral value, so callers need no
 * null tests. Frame capture and showPicture() fit together: the captured image arrives as a shared
 * pointer from which the sprite can be built. Language, platform and link calls go to the device
 * layer.
 */
#include "ui/ui_seam.h"

#include "platform/anim/animator.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fallwise::ui {

namespace {
// Null stands for a missing object as well as a missing component, so callers need a single test.
fw::ui::Text* textAt(fw::GameObject* go) { return go ? go->getComponent<fw::ui::Text>() : nullptr; }
fw::ui::Button* buttonAt(fw::GameObject* go) { return go ? go->getComponent<fw::ui::Button>() : nullptr; }
fw::ui::Image* imageAt(fw::GameObject* go) { return go ? go->getComponent<fw::ui::Image>() : nullptr; }
}  // namespace

void setText(fw::GameObject* go, const std::string& text) {
  if (auto* t = textAt(go)) t->setText(text);
}
std::string textOf(fw::GameObject* go) {
  auto* t = textAt(go);
  return t ? t->text : std::string();
}
void setTextColor(fw::GameObject* go, fw::Color c) {
  if (auto* t = textAt(go)) t->color = c;
}
// Without a text the answer is white, which a caller cannot tell from a text that really is white.
fw::Color textColorOf(fw::GameObject* go) {
  auto* t = textAt(go);
  return t ? t->color : fw::Color::white();
}

void setInteractable(fw::GameObject* go, bool on) {
  if (auto* b = buttonAt(go)) b->setInteractable(on);
}
bool isInteractable(fw::GameObject* go) {
  auto* b = buttonAt(go);
  return b && b->interactable;
}
void onClick(fw::GameObject* go, std::function<void()> action) {
  if (auto* b = buttonAt(go)) {
    // Without this, wiring the same button again would stack the actions and one click would run
    // them all.
    b->removeAllListeners();
    b->addListener(std::move(action));
  }
}

void setSprite(fw::GameObject* go, const fw::Sprite& sprite) {
  if (!go) return;
  // An image wins over a sprite renderer; spriteOf() looks in the same order, so it reads from the
  // component that was set here.
  if (auto* img = imageAt(go)) img->sprite = sprite;
  else if (auto* sr = go->getComponent<fw::SpriteRenderer>()) sr->sprite = sprite;
}
fw::Sprite spriteOf(fw::GameObject* go) {
  if (!go) return {};
  if (auto* img = imageAt(go)) return img->sprite;
  if (auto* sr = go->getComponent<fw::SpriteRenderer>()) return sr->sprite;
  return {};
}
void setImageColor(fw::GameObject* go, fw::Color c) {
  if (auto* img = imageAt(go)) img->color = c;
}
void clearImageMaterial(fw::GameObject* go) {
  if (auto* img = imageAt(go)) img->material = fw::Material();
}

void playAnimation(fw::GameObject* go, const std::string& state) {
  if (auto* a = go ? go->getComponent<fw::Animator>() : nullptr) a->play(state);
}
void freezeAnimation(fw::GameObject* go, float time) {
  if (auto* a = go ? go->getComponent<fw::Animator>() : nullptr) {
    a->setTime(time);
    a->stop();
  }
}
bool freezeSkeleton(fw::GameObject* go) {
  auto* s = go ? go->getComponent<fw::SkeletonAnimation>() : nullptr;
  if (!s) return false;
  s->timeScale = 0;
  return true;
}

void captureThisFrame(std::function<void(std::shared_ptr<const fw::Image>)> done, bool withUi) {
  fw::captureNextFrame(
      [done = std::move(done)](fw::Image&& img) {
        // An empty capture is dropped without calling `done`, so a caller must not depend on
        // getting an answer.
        if (!img.empty()) done(std::make_shared<const fw::Image>(std::move(img)));
      },
      withUi);
}
void cancelCapture() { fw::cancelFrameCapture(); }

void showPicture(fw::GameObject* go, std::shared_ptr<const fw::Image> picture) {
  auto* img = imageAt(go);
  // A null or empty picture leaves the current sprite in place.
  if (!img || !picture || picture->empty()) return;
  img->sprite = fw::Sprite::fromImage(std::move(picture), {0.5f, 0.5f});
}

bool systemLanguageIsRussian() { return fw::Device::systemLanguageCode() == fw::Device::languageCode("Russian"); }
std::string platformFamily() { return fw::Device::platformFamily(); }
bool openUrl(const std::string& url) { return fw::Device::openUrl(url); }

}  // namespace fallwise::ui
