#pragma once
// The level's music: a game tune and a pause tune on one looping source.
#include <string>

#include "platform/scene/type_info.h"

namespace fallwise {

class LevelSounds : public fw::Component {
  FW_COMPONENT(LevelSounds)
 public:
  std::string inGame;  // sound file under assets/audio/
  std::string inPause;
  bool playOnLoad = true;

  void gameMusic();
  void pauseMusic();
  void stop();

  void awake() override;
};

}  // namespace fallwise
