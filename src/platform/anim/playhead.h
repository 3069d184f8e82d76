#pragma once
// Engine-internal: advancing a clip's time with events once per pass.
#include <functional>

#include "platform/anim/timeline.h"

namespace fw::anim {

// Moves `time` on by dt (> 0) through `clip`, calling fire() for each event passed, in order.
// `loop` replaces the clip's own flag. `atStart` marks a pass that has not yet fired its time-0 events. Answers false once a
// non-looping clip has reached its end. fire() answers false to stop at once (owner gone).
bool advanceClip(const TimelineClip& clip, bool loop, float& time, bool& atStart, float dt,
                 const std::function<bool(const TimelineEvent&)>& fire);

}  // namespace fw::anim
