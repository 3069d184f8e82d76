#pragma once
// The character announcement scene shown after a comics: a tap leaves it, but not in its first
// second.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class OpenPersMessage : public fw::Component {
  FW_COMPONENT(OpenPersMessage)
 public:
  fw::Ref<fw::GameObject> grad;
  bool timeSetted = false;
  float timeStart = 0;

  void awake() override;
  // Goes on to GameState::afterPersMessage (the level menu when empty).
  void tutorClick();
};

}  // namespace fallwise
