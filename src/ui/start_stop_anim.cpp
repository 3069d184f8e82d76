/*
 * Hands itself to the level manager once the level session reports the start, so that stop() can
 * later freeze this object's skeleton.
 */
#include "ui/start_stop_anim.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "ui/ui_seam.h"

namespace fallwise {

void StartStopAnim::awake() {
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) { lm.addStartStop(this); });
}

void StartStopAnim::stop() {
  if (!isAlive()) return;
  ui::freezeSkeleton(&gameObject());
}

FW_REGISTER(StartStopAnim, fw::Component) { t.message("stop", &StartStopAnim::stop); }

}  // namespace fallwise
