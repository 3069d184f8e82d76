// The weld: a Box2D weld joint holding the bodies in their relative pose, springy with a frequency.
#include "platform/physics/physics_internal.h"

namespace fw {

void FixedJoint::addSignature(JointSignature& s) const {
  s.push_back(frequency);
  s.push_back(dampingRatio);
}

void FixedJoint::makeJoint(JointBuild& b) {
  b2WeldJointDef d;
  d.bodyA = b.own;
  d.bodyB = b.conn;
  d.localAnchorA = toB2(b.localOwn);
  d.localAnchorB = toB2(b.localConn);
  d.referenceAngle = b.angConn - b.angOwn;
  if (frequency > 0) b2AngularStiffness(d.stiffness, d.damping, frequency, dampingRatio, b.own, b.conn);
  b.make(d, enableCollision);
}

FW_REGISTER(FixedJoint, Joint) {
  t.field("frequency", &FixedJoint::frequency);
  t.field("dampingRatio", &FixedJoint::dampingRatio);
}

}  // namespace fw
