/*
 * Carries a Boss1 fight across a reload: saveState fills a new State and loadState writes it back.
 * Without a boss 0 lives are stored, and without a level manager dir stays Down.
 */
#include "bosses/saver_boss1.h"

#include "bosses/boss1.h"
#include "core/level_manager.h"

namespace fallwise {

FW_REGISTER(SaverBoss1, SaverBoss) { t.field("boss", &SaverBoss1::boss); }

void SaverBoss1::saveState() {
  auto s = newSave<State>();
  s->bossLives = boss ? boss->lives() : 0;
  s->playerPos = heroPosition();
  if (LevelManager* lm = manager()) s->dir = lm->gravityDirection;
}

void SaverBoss1::loadState() {
  auto s = ownSave<State>();
  if (!s) return;
  if (disk) disk->setActive(false);
  if (boss) boss->setLives(s->bossLives);
  placeHero(s->playerPos);
  if (LevelManager* lm = manager()) lm->changeGravity(s->dir);
}

}  // namespace fallwise
