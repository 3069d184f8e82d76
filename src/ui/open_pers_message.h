#pragma once
// The character announcement scene shown after a comics: a tap leaves it, but not in its first
// second.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class OpenPersMessage : public fw::Component {
  FW_COMPONENT(OpenPersMessage)
 public:
  static inline std::string loadAfter;  // set by the comics player

  fw::Ref<fw::GameObject> grad;
  bool timeSetted = false;
  float timeStart = 0;

  void awake() override;
  void tutorClick();
  static void resetForTests() { loadAfter.clear(); }
};

}  // namespace fallwise
