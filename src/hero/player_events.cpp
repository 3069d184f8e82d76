#include "hero/player_events.h"

#include "objects/goo.h"

namespace fallwise {

bool PlayerEvents::containGoo() const { return false; }
void PlayerEvents::addGoo(Goo*) {}
void PlayerEvents::removeGoo(Goo*) {}
void PlayerEvents::removeAllGoo() {}
void PlayerEvents::bang() {}
void PlayerEvents::playExitAnim() {}
bool PlayerEvents::holds(const Goo*) const { return false; }
fw::Task PlayerEvents::hideAfterExit() { co_return; }
fw::Task PlayerEvents::moveWith() { co_return; }

FW_REGISTER(PlayerEvents, fw::Component) {
  t.field("corpceParts", &PlayerEvents::corpceParts);
  t.field("sourcePref", &PlayerEvents::sourcePref);
  t.field("exitAnimPref", &PlayerEvents::exitAnimPref);
  t.field("useBlood", &PlayerEvents::useBlood);
  t.message("bang", &PlayerEvents::bang);
  t.message("playExitAnim", &PlayerEvents::playExitAnim);
  t.message("removeAllGoo", &PlayerEvents::removeAllGoo);
}

}  // namespace fallwise
