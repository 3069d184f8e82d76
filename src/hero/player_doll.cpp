#include "hero/player_doll.h"

#include "hero/contact_reporters.h"
#include "hero/player_events.h"

namespace fallwise {

void SparkGenCaller::onCollisionStay(const fw::Collision&) {}

bool PlayerDoll::inTouch(const fw::GameObject*) const { return false; }
bool PlayerDoll::wasInTouch(const fw::GameObject*) const { return false; }
bool PlayerDoll::isComponent(const fw::GameObject*) const { return false; }
bool PlayerDoll::isHero(const fw::GameObject*) { return false; }
fw::Rigidbody* PlayerDoll::getMainRigidbody() const { return nullptr; }
void PlayerDoll::setLight(bool) {}
void PlayerDoll::setEmotion(Emotion e) { emotion_ = e; }
void PlayerDoll::collideEnter(fw::GameObject*, const BodyPartCollider*, fw::Vec2) {}
void PlayerDoll::collideExit(fw::GameObject*, const BodyPartCollider*) {}
void PlayerDoll::stopPhysics() {}
void PlayerDoll::disorient() {}
void PlayerDoll::flip() {}
void PlayerDoll::relaxMuscless() {}
void PlayerDoll::recalculateJointsParams() {}
PlayerDoll::StayState PlayerDoll::stayState(float& angleD) const {
  angleD = 0;
  return StayState::Stay;
}
PlayerDoll::StayState PlayerDoll::classify(float, fw::Vec2, bool, float& angleD) {
  angleD = 0;
  return StayState::Stay;
}
void PlayerDoll::rotateForward(float) {}
void PlayerDoll::rotateBackward(float) {}
void PlayerDoll::handsForward() {}
void PlayerDoll::handsBackward() {}
void PlayerDoll::handsStop() {}
void PlayerDoll::awake() {}
void PlayerDoll::update() {}
void PlayerDoll::onDestroy() {}
void PlayerDoll::setUp() {}
void PlayerDoll::followTorso() {}
void PlayerDoll::applyMuscles() {}
fw::Task PlayerDoll::registerWithLevel() { co_return; }

FW_REGISTER(SparkGenCaller, fw::Component) { t.field("spawner", &SparkGenCaller::spawner); }

FW_REGISTER(PlayerDoll, fw::Component) {
  using P = PlayerDoll;
  t.field("lightOn", &P::lightOn);
  t.field("canFlipOnSpeed", &P::canFlipOnSpeed);
  t.field("bodyParts", &P::bodyParts);
  t.field("hands", &P::hands);
  t.field("legs", &P::legs);
  t.field("disorientedParts", &P::disorientedParts);
  t.field("bodyMass", &P::bodyMass);
  t.field("body", &P::body);
  t.field("helmet", &P::helmet);
  t.field("persName", &P::persName);
  t.field("happyFace", &P::happyFace);
  t.field("angryFace", &P::angryFace);
  t.field("afraidFace", &P::afraidFace);
  t.field("disorientFace", &P::disorientFace);
  t.field("rotHandForce", &P::rotHandForce);
  t.field("rotForce", &P::rotForce);
  t.field("maxRotForce", &P::maxRotForce);
  t.field("forwardRotationCompensator", &P::forwardRotationCompensator);
  t.message("disorient", &P::disorient);
  t.message("flip", &P::flip);
  t.message("stopPhysics", &P::stopPhysics);
  t.message("setLight", &P::setLight);
}

}  // namespace fallwise
