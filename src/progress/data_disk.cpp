#include "progress/data_disk.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"

namespace fallwise {

FW_REGISTER(DataDisk, fw::Component) { t.field("doll", &DataDisk::doll); }

void DataDisk::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) { doll = h.doll; });
}

void DataDisk::onTriggerEnter(fw::Collider& other) {
  if (!doll || !doll->isComponent(&other.gameObject())) return;
  LevelManager* lm = LevelSession::of(scene()).manager();
  // A hero already dead (or through the exit) collects nothing: the disk stays for the retry.
  if (!lm || lm->isGameEnded() || lm->failCalled) return;
  lm->dataDiskFound(this);
  gameObject().setActive(false);
}

}  // namespace fallwise
