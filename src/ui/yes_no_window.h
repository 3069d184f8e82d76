#pragma once
// The confirmation dialog. The creator clones the template and sets the keys and actions in the
// same frame; the dialog captions and wires itself before its first frame tick.
#include <functional>
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class YesNoWindow : public fw::Component {
  FW_COMPONENT(YesNoWindow)
 public:
  fw::Ref<fw::GameObject> YesBtn, NoBtn, QuitButton;
  fw::Ref<fw::GameObject> Head, Message;
  std::string headText, messageText;
  std::function<void()> yesFunc, noFunc;

  void start() override;
  void yes();
  void no();
  void close();
};

}  // namespace fallwise
