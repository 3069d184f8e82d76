#pragma once
// What the player sees and hears of the hero's fall: impacts by their strength (a knock, louder
// the harder; a short camera shake and a spray of sparks past a hard hit), the death (the
// level's fail sound, a red flash, a big shake) and the win (the win sound, a golden flash).
// Nothing here touches the physics or the game's random numbers: the shake moves the camera
// for the drawing only and puts it back before the next frame, the sparks are bare sprites, so
// a replay stays the same frame for frame with or without it. The level's music component adds
// it to the level manager's object.
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math/vec.h"
#include "platform/scene/type_info.h"

namespace fw {
class SpriteRenderer;
}

namespace fallwise {

class FallFeedback : public fw::Component {
  FW_COMPONENT(FallFeedback)
 public:
  // Impact speeds (m/s, the relative speed at the first touch).
  float softHit = 2.5f;   // quieter than this: no sound
  float hardHit = 9;      // from here: shake and sparks
  float loudestHit = 16;  // full volume
  float shakeTime = 0.22f;
  fw::AudioClip hitClip, failClip, winClip;

  // A body part of the hero touched something at `speed`, at `point`.
  void hit(float speed, fw::Vec2 point);
  // The strongest hit this frame waits here until the frame's update.
  float pendingSpeed() const { return pending_; }
  // The camera offset of the last drawn frame ({0, 0} when still).
  fw::Vec2 shakeOffset() const { return drawnOffset_; }
  int sparkCount() const { return int(sparks_.size()); }

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  struct Spark {
    fw::Ref<fw::GameObject> obj;
    fw::Ref<fw::SpriteRenderer> sprite;
    fw::Vec2 velocity;
    float life = 0, age = 0;
  };
  void shake(float magnitude, float seconds);
  void burst(fw::Vec2 at, int count, float speed, fw::Color color, float scale);
  void flash(fw::Color color, float seconds);
  void play(const fw::AudioClip& clip, float volume);
  float random01();
  fw::Task shaker();
  fw::Task flasher(fw::Ref<fw::GameObject> overlay, fw::Color color, float seconds);

  fw::Ref<fw::AudioSource> source_;
  float pending_ = 0;
  fw::Vec2 pendingAt_{};
  fw::Vec2 heroAt_{};  // where the hero's body was last seen (the death burst starts there)
  double lastSoundAt_ = -1;
  float shakeLeft_ = 0, shakeLength_ = 0, shakeMagnitude_ = 0;
  fw::Vec2 drawnOffset_{};
  fw::TaskHandle shakeTask_;
  std::vector<Spark> sparks_;
  uint32_t seed_ = 0x9e3779b9u;  // its own numbers: the game's generator stays untouched
};

// On each body part of the hero: hands its first touches to the level's FallFeedback.
class HitReporter : public fw::Component {
  FW_COMPONENT(HitReporter)
 public:
  fw::Ref<FallFeedback> feedback;
  void onCollisionEnter(const fw::Collision& c) override;
};

}  // namespace fallwise
