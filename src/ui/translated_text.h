#pragma once
// A fixed caption: shows the translation of `key` on the object's text from its start.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class TranslatedText : public fw::Component {
  FW_COMPONENT(TranslatedText)
 public:
  std::string key;
  void awake() override;
};

}  // namespace fallwise
