/*
 * Shows a short message that rises and fades out. awake() records the text's resting position and
 * colour, and each showMessage() starts again from those values, wherever the previous message had
 * got to.
 */
#include "ui/level_ui.h"

#include "platform/time/time.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

namespace {
constexpr float kRise = 100;
constexpr float kSeconds = 2;
}  // namespace

void LevelUI::awake() {
  if (!textObj) return;
  startPos = textObj->transform().localPosition();
  fw::Color c = ui::textColorOf(textObj.get());
  textR = c.r;
  textG = c.g;
  textB = c.b;
}

void LevelUI::showMessage(std::string key) {
  // Without this stop, two tasks would move and fade the same text at once.
  routine.stop();
  routine = startTask(message(std::move(key)));
}

fw::Task LevelUI::message(std::string key) {
  fw::GameObject* go = textObj.get();
  if (!go) co_return;
  ui::setText(go, translator().getKey(key));
  go->transform().setLocalPosition(startPos);
  ui::setTextColor(go, fw::Color(textR, textG, textB, 1));
  fw::Vec3 endPos = startPos + fw::Vec3(0, kRise, 0);
  float t = kSeconds;
  bool last = false;
  while (!last) {
    t -= fw::Time::deltaTime();
    // Clamping the overshoot to 0 makes the last step land exactly on endPos, fully transparent.
    if (t < 0) {
      t = 0;
      last = true;
    }
    // Tested again on each pass, because the text object may have gone while the task waited for
    // the next frame.
    if (!textObj) co_return;
    // t runs down from 2 to 0: at 1 the text is 50 above its start with alpha 0.5.
    go->transform().setLocalPosition(fw::Vec3(endPos.x, endPos.y + (startPos.y - endPos.y) * t / kSeconds, endPos.z));
    ui::setTextColor(go, fw::Color(textR, textG, textB, t / kSeconds));
    co_await fw::nextFrame();
  }
  routine = {};
}

FW_REGISTER(LevelUI, fw::Component) {
  t.field("textObj", &LevelUI::textObj);
  t.field("startPos", &LevelUI::startPos);
  t.field("textR", &LevelUI::textR);
  t.field("textG", &LevelUI::textG);
  t.field("textB", &LevelUI::textB);
  t.message("showMessage", &LevelUI::showMessage);
}

}  // namespace fallwise
