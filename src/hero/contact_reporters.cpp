/*
 * Collision callbacks drop trigger contacts and pass the rest to contactBegan and contactEnded,
 * which count open contacts by the other object's instance id. The body-part reporter turns the
 * first and last of these into one enter and one exit call on the hero. The leg detector just
 * keeps a flag for the hero to read.
 */
#include "hero/contact_reporters.h"

#include "hero/player_doll.h"
#include "platform/physics/physics.h"

namespace fallwise {

namespace {
bool isTrigger(const fw::Collision& c) {
  return (c.collider && c.collider->isTrigger) || (c.otherCollider && c.otherCollider->isTrigger);
}
}  // namespace

void BodyPartCollider::onCollisionEnter(const fw::Collision& c) {
  if (!isTrigger(c)) contactBegan(c.gameObject, c.relativeVelocity);
}

void BodyPartCollider::onCollisionExit(const fw::Collision& c) {
  if (!isTrigger(c)) contactEnded(c.gameObject);
}

void BodyPartCollider::contactBegan(fw::GameObject* other, fw::Vec2 relativeVelocity) {
  // Without an allowToCollide set no object is filtered out. contactEnded makes the same test, so
  // that the counts stay paired.
  if (!other || (allowToCollide && allowToCollide->count(other->instanceId()))) return;
  // Only the first open contact with an object is a touch.
  if (contacts_[other->instanceId()]++ > 0) return;
  if (parent) parent->collideEnter(other, this, relativeVelocity);
}

void BodyPartCollider::contactEnded(fw::GameObject* other) {
  if (!other || (allowToCollide && allowToCollide->count(other->instanceId()))) return;
  auto it = contacts_.find(other->instanceId());
  if (it == contacts_.end()) return;
  // With two colliders of one crate touching, the count goes 1, 2, 1, 0, and the hero hears of the
  // first and last steps.
  if (--it->second > 0) return;
  contacts_.erase(it);
  if (parent) parent->collideExit(other, this);
}

void LegGroundDetector::onCollisionEnter(const fw::Collision& c) {
  if (!isTrigger(c)) contactBegan(c.gameObject);
}

void LegGroundDetector::onCollisionExit(const fw::Collision& c) {
  if (!isTrigger(c)) contactEnded(c.gameObject);
}

void LegGroundDetector::contactBegan(fw::GameObject* other) {
  if (!other) return;
  ++objsIn[other->instanceId()];
  isOnGround = true;
}

void LegGroundDetector::contactEnded(fw::GameObject* other) {
  if (!other) return;
  auto it = objsIn.find(other->instanceId());
  if (it != objsIn.end() && --it->second <= 0) objsIn.erase(it);
  // Leaving one of two objects underfoot keeps the flag true.
  isOnGround = !objsIn.empty();
}

FW_REGISTER(BodyPartCollider, fw::Component) { t.field("parent", &BodyPartCollider::parent); }
FW_REGISTER(LegGroundDetector, fw::Component) { t.field("isOnGround", &LegGroundDetector::isOnGround); }

}  // namespace fallwise
