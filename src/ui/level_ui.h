#pragma once
// The in-level UI canvas: holds the pause button and shows short floating messages.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class LevelUI : public fw::Component {
  FW_COMPONENT(LevelUI)
 public:
  fw::Ref<fw::GameObject> textObj;
  fw::Vec3 startPos;
  float textR = 1, textG = 1, textB = 1;
  fw::TaskHandle routine;

  void awake() override;
  // A translated message that rises by 100 units and fades out over 2 s of game time.
  void showMessage(std::string key);

 private:
  fw::Task message(std::string key);
};

}  // namespace fallwise
