// Placeholder bodies while the menus are being written.
#include "ui/change_pers_menu.h"
#include "ui/level_ui.h"
#include "ui/load_scene.h"
#include "ui/open_pers_message.h"
#include "ui/start_stop_anim.h"
#include "ui/win_menu.h"
#include "ui/yes_no_window.h"
#include "platform/engine/engine.h"

namespace fallwise {

// Records the target name and switches straight to that scene, with no screen in between.
void LoadScene::load(const std::string& sceneName) {
  sceneToLoad = sceneName;
  fw::SceneManager::loadScene(sceneName);
}
// Clears the state shared between loads, so that one test's target or picture does not reach the
// next. The sizes go to zero together with the bytes they describe.
void LoadScene::resetForTests() {
  lastPNG.clear();
  pngWidth = pngHeight = 0;
  sceneToLoad.clear();
}
void LoadScene::awake() {}
// The co_return is what makes this a coroutine: the task ends without waiting for anything.
// Without it the function would finish without returning a Task.
fw::Task LoadScene::waitAndLoad() { co_return; }
void TransitionGetter::diskMoved() {}
void TransitionGetter::logoMoved() {}

void WinMenu::run() {}
void WinMenu::initMap(fw::GameObject*, int) {}
fw::Task WinMenu::repaintLevel(fw::Ref<fw::GameObject>) { co_return; }

void ChangePersMenu::start() {}
void ChangePersMenu::updBtns() {}
void ChangePersMenu::setPers(int) {}
void ChangePersMenu::toMenu() {}
void ChangePersMenu::toMenuAsk() {}
void ChangePersMenu::reloadFullAsk() {}
void ChangePersMenu::setBtnPlayText(std::string) {}
void ChangePersMenu::updIndicators(int) {}
void ChangePersMenu::pulseOk() {}

void LevelUI::awake() {}
void LevelUI::showMessage(std::string) {}

void StartStopAnim::awake() {}
void StartStopAnim::stop() {}
// Ends at once, like the other tasks here.
fw::Task StartStopAnim::registerWhenReady() { co_return; }

void YesNoWindow::start() {}
void YesNoWindow::yes() {}
void YesNoWindow::no() {}
void YesNoWindow::close() {}

void OpenPersMessage::awake() {}
void OpenPersMessage::tutorClick() {}


// An empty body registers the type without exposing fields or messages.
FW_REGISTER(LoadScene, fw::Component) {}
// The two handlers are registered by name, so a message sent as "diskMoved" or "logoMoved" has a
// method to reach.
FW_REGISTER(TransitionGetter, fw::Component) { t.message("diskMoved", &TransitionGetter::diskMoved); t.message("logoMoved", &TransitionGetter::logoMoved); }
FW_REGISTER(WinMenu, fw::Component) {}
FW_REGISTER(ChangePersMenu, fw::Component) {}
FW_REGISTER(LevelUI, fw::Component) {}
FW_REGISTER(StartStopAnim, fw::Component) {}
FW_REGISTER(YesNoWindow, fw::Component) {}
FW_REGISTER(OpenPersMessage, fw::Component) {}

}  // namespace fallwise
