// The slider: a Box2D prismatic joint from the connected body (A) to the own one (B), along the
// slider's angle in the own body's frame.
#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

// The axis enters Box2D only through the definition in makeJoint, and driveJoint can't turn it, so
// a changed angle has to show in the signature.
void SliderJoint::addSignature(JointSignature& s) const { s.push_back(angle); }

void SliderJoint::makeJoint(JointBuild& b) {
  b2PrismaticJointDef d;
  d.bodyA = b.conn;
  d.bodyB = b.own;
  d.localAnchorA = toB2(b.localConn);
  d.localAnchorB = toB2(b.localOwn);
  // The axis is turned into world space, then into body A's frame: own body at 30 degrees, angle
  // 15 and connected body at 20 give 45 in the world and 25 in A.
  Vec2 axis = Vec2{1, 0}.rotated(b.rotationOwn + angle);
  d.localAxisA = toB2(b.connected ? axis.rotated(-b.rotationConn) : axis);
  d.localAxisA.Normalize();
  // B's angle minus A's at making, so the joint holds the bodies at their present relative
  // rotation.
  d.referenceAngle = b.angOwn - b.angConn;
  d.enableLimit = useLimits;
  // Swapped limits are put in order, as Box2D requires lower <= upper: min 2 and max -1 become -1
  // to 2.
  d.lowerTranslation = std::min(limits.min, limits.max);
  d.upperTranslation = std::max(limits.min, limits.max);
  d.enableMotor = useMotor;
  d.motorSpeed = motor.motorSpeed;
  d.maxMotorForce = std::max(0.0f, motor.maxMotorTorque);
  b.make(d, enableCollision);
}

void SliderJoint::driveJoint(JointBuild& b) {
  const float force = std::max(0.0f, motor.maxMotorTorque);
  const float lo = std::min(limits.min, limits.max), hi = std::max(limits.min, limits.max);
  // The switches are passed as 0 or 1, so one array comparison covers every setting.
  if (b.owner.drove({float(useMotor), motor.motorSpeed, force, float(useLimits), lo, hi})) return;
  auto* p = static_cast<b2PrismaticJoint*>(b.joint);
  p->EnableMotor(useMotor);
  p->SetMotorSpeed(motor.motorSpeed);
  p->SetMaxMotorForce(force);
  p->EnableLimit(useLimits);
  if (lo != p->GetLowerLimit() || hi != p->GetUpperLimit()) p->SetLimits(lo, hi);
}

float SliderJoint::jointTranslation() const {
  b2Joint* j = jointOf(*this);
  // Reads 0 while there is no joint to ask.
  return j ? static_cast<b2PrismaticJoint*>(j)->GetJointTranslation() : 0.0f;
}
float SliderJoint::jointSpeed() const {
  b2Joint* j = jointOf(*this);
  return j ? static_cast<b2PrismaticJoint*>(j)->GetJointSpeed() : 0.0f;
}
void SliderJoint::setLimits(const JointLimits& l) {
  limits = l;
  refreshJoint(*this);
}
void SliderJoint::setUseLimits(bool u) {
  useLimits = u;
  refreshJoint(*this);
}
void SliderJoint::setMotor(const JointMotor& m) {
  motor = m;
  refreshJoint(*this);
}
void SliderJoint::setUseMotor(bool u) {
  useMotor = u;
  refreshJoint(*this);
}

FW_REGISTER(SliderJoint, Joint) {
  t.field("angle", &SliderJoint::angle);
  t.field("useLimits", &SliderJoint::useLimits);
  t.field("limits", &SliderJoint::limits);
  t.field("useMotor", &SliderJoint::useMotor);
  t.field("motor", &SliderJoint::motor);
}

}  // namespace fw
