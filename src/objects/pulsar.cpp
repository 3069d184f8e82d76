/*
 * Runs a gravity well as a timed state machine. update() measures the time since `startTime`,
 * applies the current phase's pull, shake and lens strength, and moves on through enter(), which
 * restarts the clock. The lens strength also sets the size of the inner zone, and that size is the
 * radius on which bodies are pinned. Pinning has two routes: pull() repeats it each frame for
 * bodies the zone lists, and the zone's callback does it at the moment of entry.
 */
#include "objects/pulsar.h"

#include <algorithm>
#include <cmath>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/time/time.h"

namespace fallwise {

bool PulsarTarget::isObjectIn(const fw::GameObject* obj) const {
  if (!obj) return false;
  auto it = objectIn.find(obj->instanceId());
  return it != objectIn.end() && it->second.first;
}

void PulsarTarget::onTriggerEnter(fw::Collider& other) {
  fw::GameObject* obj = &other.owner();
  auto& entry = objectIn[obj->instanceId()];
  entry.first.reset(obj);
  // A body with several colliders counts as in until the last of them leaves.
  if (entry.second++ == 0 && inCallback) inCallback(obj);
}

void PulsarTarget::onTriggerExit(fw::Collider& other) {
  auto it = objectIn.find(other.owner().instanceId());
  if (it == objectIn.end()) return;
  // Erasing at zero lets the next entry count as new and run the callback again. With two
  // colliders inside, the first exit leaves a count of 1 and the object stays in.
  if (--it->second.second <= 0) objectIn.erase(it);
}

void Pulsar::awake() {
  // Until the level starts both references are empty: the cycle already runs, but shake() and
  // pull() reach nothing.
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    manager.reset(&lm);
    physics.reset(lm.physics());
  });
  if (distortionObj) distMat.reset(distortionObj->getComponent<fw::Renderer>());
  if (insideHoleZone) zoneIn.reset(insideHoleZone->getComponent<PulsarTarget>());
  if (zoneIn) zoneIn->inCallback = [this](fw::GameObject* obj) { pinOnEntry(obj); };
  if (active) startTime = fw::Time::time() + firstTimeout;
}

void Pulsar::onDestroy() {
  // The callback captures this pulsar, so it must not outlive it in a zone that does.
  if (zoneIn) zoneIn->inCallback = nullptr;
}

void Pulsar::activate() {
  // A repeated call must not reset the clock in the middle of a phase.
  if (active) return;
  active = true;
  startTime = fw::Time::time() + firstTimeout;
}

void Pulsar::enter(State s, double now) {
  state = s;
  startTime = now;
  // The template's hum, when it has one, as the well wakes.
  if (s == State::MoveUp)
    if (auto* a = getComponent<fw::AudioSource>()) a->play();
}

void Pulsar::update() {
  // Waiting and resting phases don't call pull(), so last frame's value has to be cleared here.
  lastPull = 0;
  if (!active) return;
  double now = fw::Time::time();
  // Negative while firstTimeout runs, which delays the first cycle: with firstTimeout = 2 and
  // timeBefore = 3, the well wakes after 5 seconds.
  float e = float(now - startTime);
  // Progress through a timed phase; `done` when it is past its end (that frame still acts at 1).
  auto progress = [e](float length, bool& done) {
    // A phase of zero length counts as finished at once, which also avoids dividing by zero; it
    // still acts for one frame at full progress.
    float p = length > 0 ? e / length : 2.0f;
    done = p > 1;
    return std::min(p, 1.0f);
  };
  bool done = false;
  switch (state) {
    case State::WaitForStart:
      distort(0);
      if (e > timeBefore) enter(State::MoveUp, now);
      break;
    case State::MoveUp: {
      float p = progress(timeToUp, done);
      shake(p * maxShaker);
      pull(p * forceAtMax);
      distort(p * maxDistortion);
      if (done) enter(State::WaitForMoveBack, now);
      break;
    }
    case State::WaitForMoveBack:
      if (e > activeTime) {
        enter(State::MoveToRetKick, now);
        break;
      }
      // The lens is left alone here, since the last MoveUp frame already set it to maxDistortion.
      pull(forceAtMax);
      shake(maxShaker);
      break;
    case State::MoveToRetKick: {
      float p = progress(returnTime, done);
      distort(maxDistortion + p * (minDistortion - maxDistortion));
      // With forceAtMax = 5 and returnKick = -5, the pull is 5 at the start, 0 halfway and -5 at
      // the end, where MoveDown takes over and fades it to 0.
      pull(forceAtMax + p * (returnKick - forceAtMax));
      shake(maxShaker);
      if (done) enter(State::MoveDown, now);
      break;
    }
    case State::MoveDown: {
      float p = progress(returnFromKickTime, done);
      pull(returnKick * (1 - p));
      distort((1 - p) * minDistortion);
      shake(maxShaker);
      if (done) enter(State::Rest, now);
      break;
    }
    case State::Rest:
      if (e > timeAfter) enter(State::WaitForStart, now);
      break;
  }
}

void Pulsar::distort(float v) {
  lastDistortion = v;
  if (distMat) distMat->material.setFloat("_DistortionStrength", v);
  // The material gets the signed value, but scales stop at 0, so a negative strength hides the
  // hole instead of mirroring it. A strength of 0.5 scales the hole to 2.5 by 1.65 and the zone to
  // 0.5.
  float w = std::max(v, 0.0f);
  if (holeObject) holeObject->transform().setLocalScale({5 * w, 3.3f * w, 1});
  if (insideHoleZone) insideHoleZone->transform().setLocalScale({w, w, 1});
}

void Pulsar::shake(float force) {
  if (manager) manager->shakeAll(force);
}

void Pulsar::pull(float f) {
  lastPull = f;
  if (!physics) return;
  fw::Vec3 centre = transform().position();
  physics->withAllBodies([&](fw::Rigidbody* b) {
    if (!b) return;
    fw::Vec3 d = centre - b->transform().position();
    float r2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // A body exactly on the centre has no direction to be pulled in: left alone.
    if (r2 < 1e-8f) return;
    float r = std::sqrt(r2);
    fw::Vec2 u{d.x / r, d.y / r};
    // Falls off with the square of the distance: mass 2, f = 5 at distance 2 gives 2.5. At
    // distance 0.05 it would be 4000 and is cut to 1000. A negative f passes the limit untouched.
    float s = std::min(b->mass * f / r2, MAX_PULL);
    b->addForce(u * s);
    if (f > 0 && zoneIn && zoneIn->isObjectIn(&b->gameObject())) {
      pin(*b);
      return;
    }
    fw::Vec2 v = b->velocity();
    float speed = v.length();
    // Scaling the whole vector keeps its direction: (120, 0) becomes (80, 0).
    if (speed > MAX_SPEED) b->setVelocity(v * (MAX_SPEED / speed));
  });
}

void Pulsar::pin(fw::Rigidbody& rb) {
  fw::Vec3 c = transform().position();
  fw::Vec3 at = rb.transform().position();
  fw::Vec2 away{at.x - c.x, at.y - c.y};
  float len = away.length();
  if (len < 1e-6f) return;
  float R = insideHoleZone ? insideHoleZone->transform().localScale().x : 0;
  rb.setVelocity({0, 0});
  // Moves the body along its own ray from the centre: offset (3, 4) with R = 1 lands at (0.6,
  // 0.8).
  rb.moveTo(fw::Vec2{c.x, c.y} + away * (R / len), rb.rotation());
}

bool Pulsar::pinsOnEntry() const {
  return state == State::MoveUp || state == State::WaitForMoveBack || state == State::MoveToRetKick;
}

// Catches a body as it enters, without waiting for the next pull() to find it in the zone. Entries
// while the well fades, rests or waits are ignored.
void Pulsar::pinOnEntry(fw::GameObject* obj) {
  if (!obj || !pinsOnEntry()) return;
  if (auto* rb = obj->getComponent<fw::Rigidbody>()) pin(*rb);
}

FW_REGISTER(PulsarTarget, fw::Component) {}

FW_REGISTER(Pulsar, fw::Component) {
  t.field("repeat", &Pulsar::repeat);
  t.field("active", &Pulsar::active);
  t.field("firstTimeout", &Pulsar::firstTimeout);
  t.field("timeBefore", &Pulsar::timeBefore);
  t.field("timeToUp", &Pulsar::timeToUp);
  t.field("activeTime", &Pulsar::activeTime);
  t.field("returnTime", &Pulsar::returnTime);
  t.field("returnFromKickTime", &Pulsar::returnFromKickTime);
  t.field("timeAfter", &Pulsar::timeAfter);
  t.field("forceAtMax", &Pulsar::forceAtMax);
  t.field("returnKick", &Pulsar::returnKick);
  t.field("maxDistortion", &Pulsar::maxDistortion);
  t.field("minDistortion", &Pulsar::minDistortion);
  t.field("maxShaker", &Pulsar::maxShaker);
  t.field("distortionObj", &Pulsar::distortionObj);
  t.field("holeObject", &Pulsar::holeObject);
  t.field("insideHoleZone", &Pulsar::insideHoleZone);
  t.field("restTime", &Pulsar::restTime);
  t.field("selfRigid", &Pulsar::selfRigid);
  t.field("state", &Pulsar::state);
  t.field("startTime", &Pulsar::startTime);
  t.field("lastPull", &Pulsar::lastPull);
  t.field("lastDistortion", &Pulsar::lastDistortion);
  t.message("activate", &Pulsar::activate);
  t.message("deactivate", &Pulsar::deactivate);
}

}  // namespace fallwise
