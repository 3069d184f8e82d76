#pragma once
// Win menu: captions, and a small map of level icons with the reveal of the level just unlocked.
#include "platform/scene/type_info.h"

namespace fallwise {

class WinMenu : public fw::Component {
  FW_COMPONENT(WinMenu)
 public:
  fw::Ref<fw::GameObject> firstMap;   // levels 0 to 9
  fw::Ref<fw::GameObject> secondMap;  // from level 10 on
  fw::Ref<fw::GameObject> headText;
  fw::Ref<fw::GameObject> toMenuText;
  fw::Ref<fw::GameObject> nextText;
  int selfLevelIndex = 0;   // set by the level manager before run()
  bool nextWasClosed = false;

  void run();
  void initMap(fw::GameObject* map, int begin);
  fw::Task repaintLevel(fw::Ref<fw::GameObject> btn);
};

}  // namespace fallwise
