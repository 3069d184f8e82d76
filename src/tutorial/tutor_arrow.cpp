/*
 * Shows or hides the picture on the "run" and "hide" messages. Just the child is switched, so this
 * object stays active and update() can remove even a hidden arrow at the level's end.
 */
#include "tutorial/tutor_arrow.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/scene/scene.h"

namespace fallwise {

FW_REGISTER(TutorArrow, fw::Component) {
  t.message("run", &TutorArrow::run);
  t.message("hide", &TutorArrow::hide);
}

void TutorArrow::show(bool shown) {
  if (auto* pic = transform().child(0)) pic->gameObject().setActive(shown);
}

void TutorArrow::awake() { show(false); }
void TutorArrow::run() { show(true); }
void TutorArrow::hide() { show(false); }

void TutorArrow::update() {
  LevelManager* lm = LevelSession::of(scene()).manager();
  if (lm && lm->isGameEnded()) fw::destroy(&gameObject());
}

}  // namespace fallwise
