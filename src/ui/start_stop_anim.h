#pragma once
// Lets the win flow freeze a decorative skeletal animation: registers itself with the level
// manager once there is one.
#include "platform/scene/type_info.h"

namespace fallwise {

class StartStopAnim : public fw::Component {
  FW_COMPONENT(StartStopAnim)
 public:
  void awake() override;
  void stop();
};

}  // namespace fallwise
