#pragma once
// The level's music: a game tune and a pause tune on one looping source.
#include "platform/audio/audio.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class LevelSounds : public fw::Component {
  FW_COMPONENT(LevelSounds)
 public:
  fw::AudioClip inGame;
  fw::AudioClip inPause;
  bool playOnLoad = true;

  void gameMusic();
  void pauseMusic();
  void stop();

  void awake() override;

 private:
  void playClip(const fw::AudioClip& clip);
  fw::Ref<fw::AudioSource> source_;
};

}  // namespace fallwise
