// The distance joint: a Box2D distance joint between the anchors, a rope when only the maximum
// holds. Its connected anchor, set automatically, is the connected body's origin.
#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

void DistanceJoint::addSignature(JointSignature& s) const {
  s.push_back(float(autoConfigureDistance));
  s.push_back(float(maxDistanceOnly));
  if (!autoConfigureDistance) s.push_back(distance);
}

void DistanceJoint::makeJoint(JointBuild& b) {
  b2DistanceJointDef d;
  d.bodyA = b.own;
  d.bodyB = b.conn;
  d.localAnchorA = toB2(b.localOwn);
  d.localAnchorB = toB2(b.localConn);
  if (autoConfigureDistance) distance = Vec2::distance(b.worldOwn, b.worldConn);
  float len = std::max(distance, b2_linearSlop);
  d.length = len;
  d.minLength = maxDistanceOnly ? 0.0f : len;
  d.maxLength = len;
  b.make(d, enableCollision);
}

FW_REGISTER(DistanceJoint, Joint) {
  t.field("distance", &DistanceJoint::distance);
  t.field("autoConfigureDistance", &DistanceJoint::autoConfigureDistance);
  t.field("maxDistanceOnly", &DistanceJoint::maxDistanceOnly);
}

}  // namespace fw
