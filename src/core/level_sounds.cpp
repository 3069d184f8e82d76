/*
 * Plays a level's pause and game tunes through one looping source made in awake(), so starting
 * either tune replaces the other, and a request that comes before awake() does nothing because
 * there is no source yet.
 */
#include "core/level_sounds.h"

#include "core/fall_feedback.h"

namespace fallwise {

void LevelSounds::awake() {
  // The level's sounds of the fall itself come with its music.
  if (!getComponent<FallFeedback>()) gameObject().addComponent<FallFeedback>();
  source_.reset(gameObject().addComponent<fw::AudioSource>());
  // The pause tune is loaded first, so a level with playOnLoad set opens with it until gameMusic()
  // is called.
  source_->clip = inPause;
  source_->loop = true;
  source_->music = true;
  if (playOnLoad) source_->play();
}

void LevelSounds::playClip(const fw::AudioClip& clip) {
  if (!source_) return;
  source_->stop();
  source_->clip = clip;
  source_->loop = true;
  source_->play();
}

void LevelSounds::gameMusic() { playClip(inGame); }
void LevelSounds::pauseMusic() { playClip(inPause); }
void LevelSounds::stop() {
  if (source_) source_->stop();
}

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
