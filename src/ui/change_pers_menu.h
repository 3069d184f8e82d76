#pragma once
// The character menu (the level's fail menu): pick a character, restart, continue from the
// checkpoint or leave, asking first where leaving loses something.
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class ChangePersMenu : public fw::Component {
  FW_COMPONENT(ChangePersMenu)
 public:
  fw::Ref<fw::GameObject> buttonOkText;
  fw::Ref<fw::GameObject> toMenuText;
  fw::Ref<fw::GameObject> buttonOkTextS_EN, buttonOkTextS_RU;
  fw::Ref<fw::GameObject> toMenuTextS;
  fw::Ref<fw::GameObject> fullReloadText;
  fw::Ref<fw::GameObject> okBtn;
  std::vector<fw::Ref<fw::GameObject>> btnPers;
  std::vector<fw::Ref<fw::GameObject>> shiners;
  std::vector<fw::Ref<fw::GameObject>> imgs;
  std::vector<fw::Sprite> grayPers, grayBg;  // per slot, for a locked character
  std::vector<fw::Ref<fw::GameObject>> indicators;
  fw::Ref<fw::GameObject> regularLoad;
  fw::Ref<fw::GameObject> loadWithSave;
  fw::Ref<fw::GameObject> loadSaveBtn_EN, loadSaveBtn_RU;
  fw::Prefab yesNoTemplate;
  fw::Ref<fw::GameObject> persBtnsLayer;
  // With one hero only, the picker gives way to that hero and a line on what happened.
  fw::Ref<fw::GameObject> alone, aloneText, alonePic;

  std::string startOkText = "restart";  // "play" at level entry
  fw::TaskHandle btnScaler;

  void onEnable() override;
  void start() override;
  void updBtns();
  void setPers(int id);
  void toMenu();
  void toMenuAsk();
  void reloadFullAsk();
  void setBtnPlayText(std::string text);
  void updIndicators(int active);
  void pulseOk();
  fw::Task btnToScl(fw::Vec3 maxScl, float time);

 private:
  void setUp();
  void focusKeys();
  fw::Task pulse();
  void ask(bool fullReload);
};

}  // namespace fallwise
