#pragma once
// The screen after the last level: more levels will follow; rate the game or go back.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class ComingSoon : public fw::Component {
  FW_COMPONENT(ComingSoon)
 public:
  fw::Ref<fw::GameObject> head, body, menuBtn, rateBtn;

  void awake() override;
  void rate();
  void toMenu();
  // The store page for a platform family, from the "storeLinks" setting.
  static std::string storeLink(const std::string& family);
};

}  // namespace fallwise
