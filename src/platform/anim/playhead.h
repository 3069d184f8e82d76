#pragma once
// Engine-internal: advancing a clip's time with events once per pass.
#include <vector>

#include "platform/anim/timeline.h"

namespace fw::anim {

// Moves `time` on by dt (> 0) through `clip`, calling fire() for each event passed, in order.
// `loop` replaces the clip's own flag. `atStart` marks a pass that has not yet fired its time-0 events. Answers false once a
// non-looping clip has reached its end. fire() answers false to stop at once (owner gone).
// A template, so that advancing every frame makes no callable on the heap.
template <class Fire>
bool advanceClip(const TimelineClip& clip, bool loop, float& time, bool& atStart, float dt, Fire&& fire) {
  if (dt <= 0) return true;
  std::vector<const TimelineEvent*> due;
  float from = atStart ? -1.0f : time;
  float to = time + dt;
  atStart = false;
  int passes = 0;
  while (loop && to >= clip.length && passes++ < 1000) {
    due.clear();
    Timeline::eventsBetween(clip, from, clip.length, due);
    for (auto* e : due)
      if (!fire(*e)) return true;
    to -= clip.length;
    from = -1;  // a new pass: time-0 events are due again
  }
  if (!loop && to >= clip.length) {
    due.clear();
    Timeline::eventsBetween(clip, from, clip.length, due);
    time = clip.length;
    for (auto* e : due)
      if (!fire(*e)) return false;
    return false;
  }
  due.clear();
  Timeline::eventsBetween(clip, from, to, due);
  time = to;
  for (auto* e : due)
    if (!fire(*e)) return true;
  return true;
}

// The same for a clip without events: the time alone, to the bit as advanceClip moves it.
inline bool advanceClipTime(const TimelineClip& clip, bool loop, float& time, bool& atStart, float dt) {
  if (dt <= 0) return true;
  float to = time + dt;
  atStart = false;
  int passes = 0;
  while (loop && to >= clip.length && passes++ < 1000) to -= clip.length;
  if (!loop && to >= clip.length) {
    time = clip.length;
    return false;
  }
  time = to;
  return true;
}

}  // namespace fw::anim
