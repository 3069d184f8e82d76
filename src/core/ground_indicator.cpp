/*
 * Shows which side gravity pulls to. All markers start hidden; once the level starts, this hands
 * itself to the level manager, which then calls change() for each accepted turn and stop() on a
 * win.
 */
#include "core/ground_indicator.h"

#include "core/level_session.h"
#include "platform/anim/skeleton_animation.h"

namespace fallwise {

void GroundIndicator::awake() {
  change(LevelManager::Direction::Zero);
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    lm.setGroundIndicator(this);
    change(lm.gravityDirection == LevelManager::Direction::Zero ? LevelManager::Direction::Down : lm.gravityDirection);
  });
}

void GroundIndicator::change(LevelManager::Direction dir) {
  // The order follows the enum's values: Left is 2 and picks markers[2], while Zero is 4 and
  // matches none.
  const fw::Ref<fw::GameObject>* markers[] = {&top, &bottom, &left, &right};
  for (int i = 0; i < 4; ++i)
    if (fw::GameObject* m = markers[i]->get()) m->setActive(int(dir) == i);
}

void GroundIndicator::stop() {
  const fw::Ref<fw::GameObject>* markers[] = {&top, &bottom, &left, &right};
  for (auto* m : markers) {
    fw::GameObject* marker = m->get();
    if (!marker || marker->transform().childCount() == 0) continue;
    // Zero time scale holds the figure's pose; the marker stays visible.
    if (auto* anim = marker->transform().child(0)->gameObject().getComponent<fw::SkeletonAnimation>()) anim->timeScale = 0;
  }
}

}  // namespace fallwise

using fallwise::GroundIndicator;
FW_REGISTER(GroundIndicator, fw::Component) {
  t.field("top", &GroundIndicator::top);
  t.field("bottom", &GroundIndicator::bottom);
  t.field("left", &GroundIndicator::left);
  t.field("right", &GroundIndicator::right);
  t.message("stop", &GroundIndicator::stop);
}
