#pragma once
// Frame-based animation player: states by name from a JSON timeline, advanced by the game clock
// (Time::deltaTime, so a time scale of 0 freezes it). Each event fires once per pass through its
// time, as a named message to the animator's own object (calling that method of its components).
//
// Scene files: {"type": "Animator", "controller": "anim/disk.json", "defaultState": "disk",
//               "speed": 1, "playOnStart": true}
#include <memory>
#include <string>

#include "platform/anim/timeline.h"
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fw {

class Animator : public Component {
  FW_COMPONENT(Animator)
 public:
  TimelineAsset controller;       // the timeline file
  std::string defaultState;   // empty: the timeline's "default"
  bool playOnStart = true;    // starts the default state when created
  float speed = 1;
  bool unscaledTime = false;  // advance by the real frame time (menus shown while paused)

  // Starts `state` from normalizedTime x its length. Unknown names log one line and keep
  // the current state.
  void play(const std::string& state, float normalizedTime = 0);
  void playState(const std::string& state);  // the named message "play"
  // Jumps to `seconds` in the current state (poses at once; no events fire for the jump).
  void setTime(float seconds);
  float time() const { return time_; }
  float normalizedTime() const;
  // Stops advancing; the pose stays.
  void stop();
  bool isPlaying() const { return playing_; }
  const std::string& currentState() const { return state_; }
  bool hasState(const std::string& state) const;
  // Advances by dt seconds (tests and update()).
  void advance(float dt);

  void awake() override;
  void update() override;

 private:
  const TimelineClip* clip_ = nullptr;
  TrackTargets targets_;
  std::string state_;
  float time_ = 0;
  unsigned generation_ = 0;  // bumped by every (re)start, so event handlers can restart safely
  bool playing_ = false;
  bool atPassStart_ = false;  // events at time 0 are still due
};

}  // namespace fw
