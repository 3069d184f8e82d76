#pragma once
// The conveyor level's checkpoint: where the hero, the scrolling view, the crusher and the
// conveyor field's front stood. The level always resumes with gravity down.
#include "platform/math/vec.h"
#include "progress/saver_boss.h"

namespace fallwise {

class SaverConveer : public SaverBoss {
  FW_COMPONENT(SaverConveer)
 public:
  struct State : LocalSettings::LevelSave {
    fw::Vec3 playerPos{};
    fw::Vec3 cameraPos{};
    fw::Vec3 wallPos{};
    fw::Vec3 fieldPos{};
  };

  const char* saverName() const override { return "conveer"; }
  void saveState() override;
  void loadState() override;
};

}  // namespace fallwise
