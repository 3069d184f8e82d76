#include "ui/open_pers_message.h"

#include "core/game_state.h"
#include "core/screen_utils.h"
#include "platform/time/time.h"
#include "ui/load_scene.h"

namespace fallwise {

void OpenPersMessage::awake() {
  if (grad) grad->setActive(!Utils::isDeviceStrong());
  fw::Time::setTimeScale(1);
  timeStart = float(fw::Time::time());
  timeSetted = true;
  Utils::fixCamerasSize();
}

void OpenPersMessage::tutorClick() {
  if (!timeSetted || float(fw::Time::time()) - timeStart <= 1) return;
  timeSetted = false;  // one tap leaves
  const std::string& next = gameState().afterPersMessage;
  // The announcement is drawn on its canvas: the loading screen shows it fading behind.
  LoadScene::load(next.empty() ? std::string("LevelMenu") : next, true);
}

FW_REGISTER(OpenPersMessage, fw::Component) {
  t.field("grad", &OpenPersMessage::grad);
  t.message("tutorClick", &OpenPersMessage::tutorClick);
}

}  // namespace fallwise
