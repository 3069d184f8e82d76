#pragma once
// The game clock. The game advances in fixed frames of 1/60 s; game time advances by
// 1/60 x timeScale per frame, so waits in game time stop while the time scale is 0.
#include <cstdint>
#include <string>

namespace fw {

class Time {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  static float deltaTime() { return kFrameSeconds * timeScale_; }  // this frame, scaled
  static float unscaledDeltaTime() { return kFrameSeconds; }
  static double time() { return gameTime_; }                      // game time, seconds
  static double unscaledTime() { return double(frame_) * kFrameSeconds; }
  static uint64_t frameCount() { return frame_; }
  static float timeScale() { return timeScale_; }
  static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

  static bool isDevelopmentBuild() { return dev_; }
  static void setDevelopmentBuild(bool dev) { dev_ = dev; }

  // Seconds since the Unix epoch, UTC (the real clock; never used for game logic timing).
  static int64_t utcNowSeconds();
  // "yyyy-MM-dd HH:mm:ss" in UTC.
  static std::string utcNowText();

  // Engine side.
  static void advanceFrame() {
    ++frame_;
    gameTime_ += double(kFrameSeconds) * timeScale_;
  }
  static void reset() { frame_ = 0; gameTime_ = 0; timeScale_ = 1; }

 private:
  static inline uint64_t frame_ = 0;
  static inline double gameTime_ = 0;
  static inline float timeScale_ = 1;
  static inline bool dev_ = false;
};

}  // namespace fw
