/*
 * Remembers where a button's children stand and moves them between that pose and a lowered one as
 * pointer events or messages arrive.
 */
#include "ui/ui_button.h"

#include "platform/audio/audio.h"

namespace fallwise {

namespace {
constexpr float kSink = 3;
}

void UIButton::awake() {
  // Both lists are registered fields too, so they are emptied before refilling: entry i has to
  // belong to child i.
  upPoses.clear();
  downPoses.clear();
  for (fw::Transform* ch : transform().children()) {
    fw::Vec3 p = ch->localPosition();
    upPoses.push_back(p);
    downPoses.push_back(p - fw::Vec3(0, kSink, 0));
  }
}

void UIButton::place(const std::vector<fw::Vec3>& poses) {
  int n = transform().childCount();
  // Children added after awake() have no pose and stay put; with fewer children than poses the
  // loop ends early.
  for (int i = 0; i < n && i < int(poses.size()); ++i) transform().child(i)->setLocalPosition(poses[size_t(i)]);
}

void UIButton::pointerDown() {
  place(downPoses);
  static const fw::AudioClip click = fw::AudioClip::load("audio/click.wav");
  fw::Audio::playOnce(click, 0.6f);
}
void UIButton::pointerUp() { place(upPoses); }
void UIButton::pointerExit() { place(upPoses); }

FW_REGISTER(UIButton, fw::Component) {
  t.field("upPoses", &UIButton::upPoses);
  t.field("downPoses", &UIButton::downPoses);
  t.message("pointerDown", &UIButton::pointerDown);
  t.message("pointerUp", &UIButton::pointerUp);
  t.message("pointerExit", &UIButton::pointerExit);
}

}  // namespace fallwise
