#pragma once
// The level menu: one button per catalogue entry on a strip that scrolls sideways, and a
// development-build panel that unlocks, locks and wipes progress.
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class LevelMenu : public fw::Component {
  FW_COMPONENT(LevelMenu)
 public:
  fw::TextAsset levelmap;
  fw::Ref<fw::GameObject> canvas;        // the scrolled strip
  fw::Ref<fw::GameObject> buttonParent;  // child i is the button of level i
  fw::Sprite greenT, redT, grayT;        // passed, unlocked, locked
  fw::Ref<fw::GameObject> debugMenu;
  fw::Ref<fw::GameObject> openMenuCounter;
  int openMenuVal = 1;
  float minX = 0, maxX = 0;
  float scrollValue = 0;  // last value given to OnScroll

  void awake() override;

  void loadLevelName(std::string s);
  void OnScroll(float val);
  void setPers(int i);
  void openAllLevels();
  void openMenuShiftVal(int n);
  void reset();
  void updButtons();
  void back();  // to the start screen
  void page(int direction);  // the arrows under the strip: a quarter of it back (-1) or on (1)

  // The name shown under a level's card: "level_<entry>" in the translation table, else the
  // entry's own words.
  static std::string levelName(const std::string& entry);

 private:
  fw::GameObject* button(int i) const;
  // Entry i names a scene the game has.
  bool built(int i) const;
  void paintName(int i);

  std::vector<std::string> entries_;
};

}  // namespace fallwise
