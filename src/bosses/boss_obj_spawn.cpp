#include "bosses/boss_obj_spawn.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace fallwise {

FW_REGISTER(BossObjSpawn, fw::Component) { t.field("obj", &BossObjSpawn::obj); }

void BossObjSpawn::awake() { startTask(init()); }

fw::Task BossObjSpawn::init() {
  // The boss names itself to the level manager in its own start-up, which may come later.
  while (true) {
    LevelManager* lm = LevelSession::of(scene()).manager();
    if (lm && lm->boss) break;
    co_await fw::nextFrame();
  }
  fw::GameObject* boss = LevelSession::of(scene()).manager()->boss.get();
  connected_ = true;
  boss->sendMessage("ConnectSpawn", static_cast<fw::Component*>(this));
}

fw::GameObject* BossObjSpawn::spawn() {
  if (!obj) return nullptr;
  fw::GameObject* clone = scene().instantiate(obj, transform().position(), 0);
  if (clone && initFun) initFun(clone);
  return clone;
}

}  // namespace fallwise
