#include "progress/saver_boss.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace fallwise {

FW_REGISTER(SaverBoss, fw::Component) {
  t.field("disk", &SaverBoss::disk);
  t.field("doll", &SaverBoss::doll);
  t.message("saveState", &SaverBoss::saveState);
  t.message("loadState", &SaverBoss::loadState);
}

void SaverBoss::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    doll = h.doll;
    startTask(init());
  });
}

fw::Task SaverBoss::init() {
  // The level manager applies its start gravity right after the hero arrives, and the level's
  // own objects (bosses, the field) set themselves up in the same frame: restore after them.
  co_await fw::nextFrame();
  loadState();
}

LevelManager* SaverBoss::manager() const { return LevelSession::of(scene()).manager(); }

fw::GameObject* SaverBoss::hero() const {
  LevelManager* lm = manager();
  return lm ? lm->player.get() : nullptr;
}

fw::Vec3 SaverBoss::heroPosition() const {
  fw::GameObject* h = hero();
  return h ? h->transform().position() : fw::Vec3{};
}

void SaverBoss::placeHero(fw::Vec3 at) const {
  fw::GameObject* h = hero();
  if (!h) return;
  h->transform().setPosition(at);
  // It arrives at rest: whatever it gathered since the level began belongs to the old place.
  for (fw::Rigidbody* rb : h->getComponentsInChildren<fw::Rigidbody>(true)) {
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(0);
  }
}

}  // namespace fallwise
