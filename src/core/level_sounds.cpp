#include "core/level_sounds.h"

namespace fallwise {

void LevelSounds::awake() {}
void LevelSounds::gameMusic() {}
void LevelSounds::pauseMusic() {}
void LevelSounds::stop() {}

}  // namespace fallwise

using fallwise::LevelSounds;
FW_REGISTER(LevelSounds, fw::Component) {
  t.field("inGame", &LevelSounds::inGame);
  t.field("inPause", &LevelSounds::inPause);
  t.field("playOnLoad", &LevelSounds::playOnLoad);
  t.message("gameMusic", &LevelSounds::gameMusic);
  t.message("pauseMusic", &LevelSounds::pauseMusic);
  t.message("stop", &LevelSounds::stop);
}
