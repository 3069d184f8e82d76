#pragma once
// The laser eye's checkpoint: its lives, which panels are still lit and which bombs are left,
// where the hero was and the gravity side.
#include <vector>

#include "core/gravity_direction.h"
#include "platform/math/vec.h"
#include "progress/saver_boss.h"

namespace fallwise {

class Boss2;

class SaverBoss2 : public SaverBoss {
  FW_COMPONENT(SaverBoss2)
 public:
  struct State : LocalSettings::LevelSave {
    int bossLives = 0;
    fw::Vec3 dollPos{};
    std::vector<bool> bombActive;   // per entry of `bombs`
    std::vector<bool> panelActive;  // per panel of the boss, in its order
    GravityDirection dir = GravityDirection::Down;
  };

  // Settings (level scene). The panels are the boss's own `controls`.
  fw::Ref<Boss2> boss;
  std::vector<fw::Ref<fw::GameObject>> bombs;

  const char* saverName() const override { return "boss2"; }
  void saveState() override;
  void loadState() override;
};

}  // namespace fallwise
