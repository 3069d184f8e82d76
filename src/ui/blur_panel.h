#pragma once
// Menu backdrop on a UI image: on weak devices the image goes clear and the gradient backdrop
// is shown instead.
#include "platform/scene/type_info.h"

namespace fallwise {

class BlurPanel : public fw::Component {
  FW_COMPONENT(BlurPanel)
 public:
  void awake() override;

 private:
  fw::Task prepare();
};

}  // namespace fallwise
