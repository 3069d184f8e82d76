/*
 * Stores a Boss2 fight as lives, hero position, gravity side and two flag lists, then puts them
 * back on load if a save of its own exists.
 */
#include "bosses/saver_boss2.h"

#include "bosses/boss2.h"
#include "core/level_manager.h"

namespace fallwise {

FW_REGISTER(SaverBoss2, SaverBoss) {
  t.field("boss", &SaverBoss2::boss);
  t.field("bombs", &SaverBoss2::bombs);
}

void SaverBoss2::saveState() {
  auto s = newSave<State>();
  s->dollPos = heroPosition();
  if (boss) s->panelActive = boss->panelStates();
  // A bomb that went off may be gone altogether: it counts as used.
  for (const auto& b : bombs) s->bombActive.push_back(b && b->activeSelf());
  s->bossLives = boss ? boss->lives() : 0;
  if (LevelManager* lm = manager()) s->dir = lm->gravityDirection;
}

void SaverBoss2::loadState() {
  auto s = ownSave<State>();
  if (!s) return;
  if (disk) disk->setActive(false);
  placeHero(s->dollPos);
  if (boss) {
    boss->setLives(s->bossLives);
    boss->restorePanels(s->panelActive);
  }
  // Flags match bombs by index, so reordering the scene's list shifts old saves. With 5 bombs and
  // 3 flags, the last two bombs stay as the scene has them.
  for (size_t i = 0; i < bombs.size() && i < s->bombActive.size(); ++i)
    if (bombs[i]) bombs[i]->setActive(s->bombActive[i]);
  if (LevelManager* lm = manager()) lm->changeGravity(s->dir);
}

}  // namespace fallwise
