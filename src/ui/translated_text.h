#pragma once
// A fixed caption: shows the translation of `key` on the object's text from its start. A key
// with variants for the keyboard ("key_keys") or a gamepad ("key_pad") follows the device the
// player used last, so a prompt says "Click" to a mouse and "Press" to keys.
#include <string>

#include "platform/input/input.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class TranslatedText : public fw::Component {
  FW_COMPONENT(TranslatedText)
 public:
  std::string key;
  void awake() override;
  void update() override;
  void apply();

  // Shows `key` on go's text for the current device from now on.
  static void show(fw::GameObject* go, const std::string& key);

 private:
  fw::InputDevice shownFor_ = fw::InputDevice::Pointer;
};

}  // namespace fallwise
