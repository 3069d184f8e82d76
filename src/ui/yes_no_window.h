#pragma once
// The confirmation dialog. The creator clones the template and sets the keys and actions in the
// same frame; the dialog captions and wires itself before its first frame tick.
#include <functional>
#include <string>

#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class YesNoWindow : public fw::Component {
  FW_COMPONENT(YesNoWindow)
 public:
  fw::Ref<fw::GameObject> YesBtn, NoBtn, QuitButton;
  fw::Ref<fw::GameObject> Head, Message;
  std::string headText, messageText;
  std::function<void()> yesFunc, noFunc;
  bool notice = false;  // one "OK" button: something the player is told, not asked

  // Clones the dialog at the origin, scaled to half of `menu`'s world scale and placed at its
  // position; answers none when the template has no YesNoWindow.
  static YesNoWindow* open(const fw::Prefab& tmpl, fw::GameObject& menu, std::string head,
                           std::string message, std::function<void()> yes, std::function<void()> no);

  void start() override;
  void yes();
  void no();
  void close();
};

}  // namespace fallwise
