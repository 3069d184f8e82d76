#pragma once
// The few presentation and device operations the menus use, in one place. Each takes the scene
// object that carries the widget and does nothing when the object or its widget is missing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"

namespace fw {
class GameObject;
}

namespace fallwise::ui {

void setText(fw::GameObject* go, const std::string& text);
std::string textOf(fw::GameObject* go);
void setTextColor(fw::GameObject* go, fw::Color c);
fw::Color textColorOf(fw::GameObject* go);

void setInteractable(fw::GameObject* go, bool on);
bool isInteractable(fw::GameObject* go);
// Code-wired click action; replaces the one wired before (scene-wired named messages stay).
void onClick(fw::GameObject* go, std::function<void()> action);

// Sprite of an image or a sprite renderer.
void setSprite(fw::GameObject* go, const fw::Sprite& sprite);
fw::Sprite spriteOf(fw::GameObject* go);
void setImageColor(fw::GameObject* go, fw::Color c);
void clearImageMaterial(fw::GameObject* go);

void playAnimation(fw::GameObject* go, const std::string& state);
// Puts the frame animation at `time` and stops it there.
void freezeAnimation(fw::GameObject* go, float time);
// Time scale 0 for the object's skeletal animation; false when it has none.
bool freezeSkeleton(fw::GameObject* go);

// The cameras' picture of the frame being drawn now (no UI unless `withUi`), handed to `done` as
// it is drawn; a run that draws nothing never answers. cancelCapture drops a request not yet
// answered.
void captureThisFrame(std::function<void(std::shared_ptr<const fw::Image>)> done, bool withUi = false);
void cancelCapture();
// Shows a picture on an image, covering it, pivot at the centre.
void showPicture(fw::GameObject* go, std::shared_ptr<const fw::Image> picture);

bool systemLanguageIsRussian();
// "Linux", "Windows", "OSX", "Android", "IPhonePlayer".
std::string platformFamily();
bool openUrl(const std::string& url);

}  // namespace fallwise::ui
