#pragma once
// The Spitter's checkpoint: the boss's lives, where the hero was and the gravity side.
#include "core/gravity_direction.h"
#include "platform/math/vec.h"
#include "progress/saver_boss.h"

namespace fallwise {

class Boss1;

class SaverBoss1 : public SaverBoss {
  FW_COMPONENT(SaverBoss1)
 public:
  struct State : LocalSettings::LevelSave {
    int bossLives = 0;
    fw::Vec3 playerPos{};
    GravityDirection dir = GravityDirection::Down;
  };

  // Settings (level scene).
  fw::Ref<Boss1> boss;

  const char* saverName() const override { return "boss1"; }
  void saveState() override;
  void loadState() override;
};

}  // namespace fallwise
