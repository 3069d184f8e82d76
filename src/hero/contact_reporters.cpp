#include "hero/contact_reporters.h"

#include "hero/player_doll.h"

namespace fallwise {

void BodyPartCollider::onCollisionEnter(const fw::Collision&) {}
void BodyPartCollider::onCollisionExit(const fw::Collision&) {}
void BodyPartCollider::contactBegan(fw::GameObject*, fw::Vec2) {}
void BodyPartCollider::contactEnded(fw::GameObject*) {}

void LegGroundDetector::onCollisionEnter(const fw::Collision&) {}
void LegGroundDetector::onCollisionExit(const fw::Collision&) {}
void LegGroundDetector::contactBegan(fw::GameObject*) {}
void LegGroundDetector::contactEnded(fw::GameObject*) {}

FW_REGISTER(BodyPartCollider, fw::Component) { t.field("parent", &BodyPartCollider::parent); }
FW_REGISTER(LegGroundDetector, fw::Component) { t.field("isOnGround", &LegGroundDetector::isOnGround); }

}  // namespace fallwise
