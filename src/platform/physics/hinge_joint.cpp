// The hinge: a Box2D revolute joint from the own body (A) to the connected one (B).
#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

void HingeJoint::makeJoint(JointBuild& b) {
  b2RevoluteJointDef d;
  d.bodyA = b.own;
  d.bodyB = b.conn;
  d.localAnchorA = toB2(b.localOwn);
  d.localAnchorB = toB2(b.localConn);
  // The joint angle is measured from the pose at building, so jointAngle starts at 0 whatever the
  // bodies' rotations.
  d.referenceAngle = b.angConn - b.angOwn;
  d.enableLimit = useLimits;
  // The two limits may come in either order: min 90 and max -90 give -90 to 90 degrees, in radians
  // here, and Box2D needs lower no greater than upper.
  d.lowerAngle = std::min(limits.min, limits.max) * kDeg2Rad;
  d.upperAngle = std::max(limits.min, limits.max) * kDeg2Rad;
  d.enableMotor = useMotor;
  d.motorSpeed = motor.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = std::max(0.0f, motor.maxMotorTorque);
  b.make(d, enableCollision);
}

// Sends motor and limits to the standing joint without making it again. The values are converted
// exactly as in makeJoint, negative torque counting as 0, so a fresh joint and a driven one behave
// alike.
void HingeJoint::driveJoint(JointBuild& b) {
  const float speed = motor.motorSpeed * kDeg2Rad, torque = std::max(0.0f, motor.maxMotorTorque);
  const float lo = std::min(limits.min, limits.max) * kDeg2Rad;
  const float hi = std::max(limits.min, limits.max) * kDeg2Rad;
  // Box2D's setters do nothing for an unchanged value: pushing the same again is skipped.
  if (b.owner.drove({float(useMotor), speed, torque, float(useLimits), lo, hi})) return;
  auto* r = static_cast<b2RevoluteJoint*>(b.joint);
  r->EnableMotor(useMotor);
  r->SetMotorSpeed(speed);
  r->SetMaxMotorTorque(torque);
  r->EnableLimit(useLimits);
  if (lo != r->GetLowerLimit() || hi != r->GetUpperLimit()) r->SetLimits(lo, hi);
}

// jointOf may build the joint first, so even this const call can make one; without a joint the
// answer is 0.
float HingeJoint::jointAngle() const {
  b2Joint* j = jointOf(*this);
  return j ? static_cast<b2RevoluteJoint*>(j)->GetJointAngle() * kRad2Deg : 0.0f;
}
float HingeJoint::jointSpeed() const {
  b2Joint* j = jointOf(*this);
  return j ? static_cast<b2RevoluteJoint*>(j)->GetJointSpeed() * kRad2Deg : 0.0f;
}
void HingeJoint::setMotor(const JointMotor& m) {
  motor = m;
  refreshJoint(*this);
}
// Both fields are set before the single refresh, so no half-changed motor reaches Box2D.
void HingeJoint::setMotor(const JointMotor& m, bool use) {
  motor = m;
  useMotor = use;
  refreshJoint(*this);
}
void HingeJoint::setUseMotor(bool u) {
  useMotor = u;
  refreshJoint(*this);
}
void HingeJoint::setLimits(const JointLimits& l) {
  limits = l;
  refreshJoint(*this);
}
void HingeJoint::setUseLimits(bool u) {
  useLimits = u;
  refreshJoint(*this);
}

FW_REGISTER(HingeJoint, Joint) {
  t.field("useMotor", &HingeJoint::useMotor);
  t.field("motor", &HingeJoint::motor);
  t.field("useLimits", &HingeJoint::useLimits);
  t.field("limits", &HingeJoint::limits);
}

}  // namespace fw
