#pragma once
// Lets a menu template's button reach the running level manager without a reference into the
// level scene: invoke() sends the named message `call` to the level manager's object.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class LevelCall : public fw::Component {
  FW_COMPONENT(LevelCall)
 public:
  std::string call;
  void invoke();
};

}  // namespace fallwise
