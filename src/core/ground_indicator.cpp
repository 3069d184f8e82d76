#include "core/ground_indicator.h"

namespace fallwise {

void GroundIndicator::change(LevelManager::Direction) {}
void GroundIndicator::stop() {}
void GroundIndicator::awake() {}
fw::Task GroundIndicator::attach() { co_return; }

}  // namespace fallwise

using fallwise::GroundIndicator;
FW_REGISTER(GroundIndicator, fw::Component) {
  t.field("top", &GroundIndicator::top);
  t.field("bottom", &GroundIndicator::bottom);
  t.field("left", &GroundIndicator::left);
  t.field("right", &GroundIndicator::right);
  t.message("stop", &GroundIndicator::stop);
}
