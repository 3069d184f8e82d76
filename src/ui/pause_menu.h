#pragma once
// The pause menu: captions, a confirmation before leaving, and three development switches.
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class PauseMenu : public fw::Component {
  FW_COMPONENT(PauseMenu)
 public:
  fw::Ref<fw::GameObject> head;
  fw::Ref<fw::GameObject> toMenuText;
  fw::Ref<fw::GameObject> restartText;
  fw::Ref<fw::GameObject> cheatIndicator;
  fw::Ref<fw::GameObject> succMenuIndicator;
  fw::Ref<fw::GameObject> cheatBtn, resetBtn, useSuccMenuBtn;
  fw::Prefab yesNoTemplate;
  fw::Prefab settingsTemplate;

  void start() override;
  void onEnable() override;

  void toMenu();
  // The settings screen in place of the menu, which comes back when it closes.
  void openSettings();
  void changeCheat();
  void useSuccMenu();
  void reset();
  void updIndicators();

 private:
  void captions();
};

}  // namespace fallwise
