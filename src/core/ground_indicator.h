#pragma once
// Four markers (top, bottom, left, right) of which only the one for the gravity side shows.
// Each marker's first child carries an animated figure.
#include "core/level_manager.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class GroundIndicator : public fw::Component {
  FW_COMPONENT(GroundIndicator)
 public:
  fw::Ref<fw::GameObject> top;
  fw::Ref<fw::GameObject> bottom;
  fw::Ref<fw::GameObject> left;
  fw::Ref<fw::GameObject> right;

  // Shows the marker for dir and hides the rest; Zero hides all four.
  void change(LevelManager::Direction dir);
  // Freezes the figures (the win flow).
  void stop();

  void awake() override;
};

}  // namespace fallwise
