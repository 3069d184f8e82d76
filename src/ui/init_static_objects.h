#pragma once
// The start scene's start-up (progress, language and its table, comics schedule, social SDK,
// analytics) and its Play button.
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class Stat;

class InitStaticObjects : public fw::Component {
  FW_COMPONENT(InitStaticObjects)
 public:
  static constexpr int LANG_ENGLISH = 10;  // system-language code of English

  fw::TextAsset PersOpener;
  fw::TextAsset TranslatorEN;
  fw::TextAsset TranslatorRU;
  // The comics and tutorial texts, kept in tables of their own and added to the active one.
  fw::TextAsset StoryEN;
  fw::TextAsset StoryRU;
  fw::TextAsset ComicsMap;
  fw::TextAsset LevelMap;
  fw::Ref<fw::GameObject> PlayBtnText;
  fw::Prefab SettingsTemplate;
  fw::Prefab YesNoTemplate;  // asks before quitting
  bool UseForceLang = false;
  int ForceLang = LANG_ENGLISH;
  bool playTaken = false;  // Play was pressed; the next scene is on its way

  fw::Ref<Stat> stat;

  void awake() override;
  void click();
  void openSettings();
  // Quit the game? (Escape on the start screen asks the same.)
  void quitAsk();

 private:
  void startUp();
  void tellIfProgressLost();
  void goToOverride();
};

}  // namespace fallwise
