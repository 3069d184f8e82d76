/*
 * Plays one timeline clip at a time on the animator's own object. play() picks the clip and poses
 * it at once; update() then feeds frame time to advance(), which moves the playhead, sends the
 * events it passes and poses the object again. play() and setTime() both bump `generation_`, which
 * is how advance() notices that an event handler has moved the playhead under it.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/playhead.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace fw {

FW_REGISTER(Animator, Component) {
  t.field("controller", &Animator::controller);
  t.field("defaultState", &Animator::defaultState);
  t.field("playOnStart", &Animator::playOnStart);
  t.field("speed", &Animator::speed);
  t.field("unscaledTime", &Animator::unscaledTime);
  t.message("play", &Animator::playState);
  t.message("stop", &Animator::stop);
}

void Animator::playState(const std::string& state) { play(state, 0); }

bool Animator::hasState(const std::string& state) const {
  return controller.timeline && controller.timeline->find(state);
}

void Animator::play(const std::string& state, float normalizedTime) {
  const TimelineClip* c = controller.timeline ? controller.timeline->find(state) : nullptr;
  if (!c) {
    Log::line("ANIM " + gameObject().name() + ": no state \"" + state + "\"");
    return;
  }
  clip_ = c;
  state_ = state;
  time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * c->length;
  playing_ = true;
  ++generation_;
  // Starting partway skips the events at time 0: normalizedTime 0.5 in a 2-second clip starts at
  // 1.
  atPassStart_ = time_ == 0;
  Timeline::apply(gameObject(), *clip_, time_, &targets_);
}

void Animator::setTime(float seconds) {
  if (!clip_) return;
  time_ = std::clamp(seconds, 0.0f, clip_->length);
  ++generation_;
  atPassStart_ = false;
  Timeline::apply(gameObject(), *clip_, time_, &targets_);
}

float Animator::normalizedTime() const { return clip_ && clip_->length > 0 ? time_ / clip_->length : 0; }

void Animator::stop() { playing_ = false; }

void Animator::advance(float dt) {
  if (!playing_ || !clip_) return;
  float step = dt * speed;
  // A zero or negative speed holds the pose; clips are not played backwards.
  if (step <= 0) return;
  if (clip_->events.empty()) {  // nothing can run in between: no owner checks
    if (!anim::advanceClipTime(*clip_, clip_->loop, time_, atPassStart_, step)) playing_ = false;
    Timeline::apply(gameObject(), *clip_, time_, &targets_);
    return;
  }
  const TimelineClip* clip = clip_;
  unsigned gen = generation_;
  auto alive = liveToken();
  // Works on copies, so a handler's own play() or setTime() isn't overwritten; during events
  // time() still gives the old playhead.
  float t = time_;
  bool atStart = atPassStart_;
  bool more = anim::advanceClip(*clip, clip->loop, t, atStart, step, [&](const TimelineEvent& e) {
    gameObject().sendMessage(e.name, e.arg);
    // A handler may stop, restart, re-time or destroy the animator.
    return alive->alive && generation_ == gen && playing_;
  });
  // The token is tested first because the members may be gone with the animator.
  if (!alive->alive || generation_ != gen || !playing_) return;
  time_ = t;
  atPassStart_ = atStart;
  // A finished clip is still posed once more below, at its final time.
  if (!more) playing_ = false;
  Timeline::apply(gameObject(), *clip_, time_, &targets_);
}

void Animator::awake() {
  if (!playOnStart || !controller.timeline) return;
  std::string s = defaultState.empty() ? controller.timeline->defaultClip() : defaultState;
  if (!s.empty()) play(s, 0);
}

void Animator::update() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace fw
