/*
 * Builds, watches and breaks the Box2D joint behind a Joint component. A joint is made lazily:
 * ensureJoint, reached from jointOf and rebuild here, asks jointNeedsBuild, and buildJoint works
 * out bodies and anchors and leaves the making to the kind's makeJoint. Changes are noticed
 * through the dirty flag, the connected body, the scale versions and a signature of the fields
 * that need a new joint. Once checkBreaks has marked a joint broken, it isn't built again.
 */
#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

// What every joint kind shares: registration, the bodies and anchors it is made from, when it
// must be made again, its reaction and breaking. The kinds make and drive their Box2D joints
// (hinge_joint.cpp, slider_joint.cpp, fixed_joint.cpp, distance_joint.cpp).

void PhysicsWorld::Impl::signatureOf(const Joint& j, JointSignature& s) {
  s.clear();
  s.push_back(j.anchor.x);
  s.push_back(j.anchor.y);
  s.push_back(float(j.autoConfigureConnectedAnchor));
  s.push_back(float(j.enableCollision));
  // An automatic connected anchor is a result of buildJoint, not an input, so it stays out of the
  // comparison.
  if (!j.autoConfigureConnectedAnchor) {
    s.push_back(j.connectedAnchor.x);
    s.push_back(j.connectedAnchor.y);
  }
  j.addSignature(s);
}

void PhysicsWorld::Impl::destroyJoint(Joint::Impl& ji) {
  if (ji.joint) {
    b2Joint* j = ji.joint;
    ji.joint = nullptr;
    world.DestroyJoint(j);
  }
}

void PhysicsWorld::Impl::registerJoint(Joint::Impl& ji) {
  if (ji.registered) return;
  ji.world = this;
  ji.registered = true;
  joints.push_back(&ji);
}

void PhysicsWorld::Impl::unregisterJoint(Joint::Impl& ji) {
  destroyJoint(ji);
  // A later enable must build afresh, as the bodies may have changed meanwhile.
  ji.dirty = true;
  if (!ji.registered) return;
  ji.registered = false;
  std::erase(joints, &ji);
}

Vec2 PhysicsWorld::Impl::toBodyLocal(const Transform& t, Vec2 world) {
  // Undoes position and rotation but not scale, which Box2D bodies lack. For a body at (2, 0)
  // turned 90 degrees, the world point (2, 1) becomes (1, 0).
  return (world - t.position().xy()).rotated(-t.rotation());
}

void PhysicsWorld::Impl::buildJoint(Joint::Impl& ji) {
  destroyJoint(ji);
  // Cleared ahead of the early returns, so a joint with neither own nor connected body is not
  // tried again until something marks it dirty.
  ji.dirty = false;
  Joint& j = *ji.owner;
  signatureOf(j, ji.signature);
  ji.ownBody.reset();
  ji.connBody.reset();
  if (ji.broken || !j.isAlive() || !j.isActiveAndEnabled()) return;
  Rigidbody* own = j.getComponent<Rigidbody>();
  if (!own) return;
  Rigidbody* conn = j.connectedBody.get();
  if (!conn && j.connectedBody.token()) return;  // its body was destroyed: no effect
  if (conn == own) return;
  Rigidbody::Impl* ro = ensureBody(*own);
  Rigidbody::Impl* rc = conn ? ensureBody(*conn) : nullptr;
  if (!ro || (conn && !rc)) return;
  ji.ownBody.reset(own);
  ji.connBody.reset(conn);
  ji.ownScaleVersion = ro->scaleVersion;
  ji.connScaleVersion = rc ? rc->scaleVersion : 0;
  b2Body* bo = ro->body;
  // With no connected body the joint holds to the world: the ground body stands at the origin, so
  // worldB serves as its local anchor too.
  b2Body* bc = rc ? rc->body : ground;
  const Transform& to = own->transform();
  Vec2 worldA = to.transformPoint(j.anchor);
  Vec2 worldB;
  if (j.autoConfigureConnectedAnchor) {
    worldB = (j.connectsAtBodyOrigin() && conn) ? conn->transform().position().xy() : worldA;
    j.connectedAnchor = conn ? conn->transform().inverseTransformPoint(worldB) : worldB;
  } else {
    worldB = conn ? conn->transform().transformPoint(j.connectedAnchor) : j.connectedAnchor;
  }
  Vec2 localOwn = toBodyLocal(to, worldA);
  Vec2 localConn = conn ? toBodyLocal(conn->transform(), worldB) : worldB;
  float angOwn = to.rotation() * kDeg2Rad;
  float angConn = conn ? conn->transform().rotation() * kDeg2Rad : 0.0f;

  JointBuild b{world, ji};
  b.own = bo;
  b.conn = bc;
  b.connected = conn;
  b.worldOwn = worldA;
  b.worldConn = worldB;
  b.localOwn = localOwn;
  b.localConn = localConn;
  b.rotationOwn = to.rotation();
  b.rotationConn = conn ? conn->transform().rotation() : 0.0f;
  b.angOwn = angOwn;
  b.angConn = angConn;
  j.makeJoint(b);
  b2Joint* made = b.joint;
  ji.joint = made;
  ji.drivenValid = false;
  // Taken again because making the joint may write its own fields, such as the connected anchor
  // above or a distance.
  signatureOf(j, ji.signature);
}

void PhysicsWorld::Impl::pushJointSettings(Joint::Impl& ji) {
  JointBuild b{world, ji};
  b.joint = ji.joint;
  ji.owner->driveJoint(b);
}

bool PhysicsWorld::Impl::jointNeedsBuild(Joint::Impl& ji) {
  if (ji.dirty) return true;
  Joint& j = *ji.owner;
  if (ji.broken) return false;
  // Refs to the same target (the same token) read alike without looking at the token.
  if (j.connectedBody.token() != ji.connBody.token() && j.connectedBody.get() != ji.connBody.get()) return true;
  if (!ji.joint) return false;
  Rigidbody* own = ji.ownBody.get();
  Rigidbody* conn = ji.connBody.get();
  // The token is set but the body no longer resolves: it was destroyed since the build.
  if (!own || (ji.connBody.token() && !conn)) return true;
  // Anchors are given in scaled local space, so a new scale moves them within the body frame.
  if (own->impl()->scaleVersion != ji.ownScaleVersion) return true;
  if (conn && conn->impl()->scaleVersion != ji.connScaleVersion) return true;
  // Asked on every use of the joint: compared in a buffer kept for it.
  signatureOf(j, signatureScratch);
  return !(signatureScratch == ji.signature);
}

void PhysicsWorld::Impl::ensureJoint(Joint::Impl& ji) {
  if (!ji.registered || ji.broken) return;
  if (jointNeedsBuild(ji)) buildJoint(ji);
}

// Joints whose reaction force of the step exceeded their break force: gone, reported after it.
void PhysicsWorld::Impl::checkBreaks(float invDt) {
  for (size_t i = 0; i < joints.size(); ++i) {
    Joint::Impl& ji = *joints[i];
    ji.lastInvDt = invDt;
    // A break force of 0 or less means unbreakable.
    if (!ji.joint || ji.owner->breakForce <= 0) continue;
    float f = ji.joint->GetReactionForce(invDt).Length();
    if (f > ji.owner->breakForce) {
      destroyJoint(ji);
      ji.broken = true;
      breaks.push_back({Ref<Joint>(ji.owner), f});
    }
  }
}

// ---- Joint

Joint::Joint() : impl_(std::make_unique<Impl>(this)) {}
Joint::~Joint() {
  if (impl_->world) impl_->world->unregisterJoint(*impl_);
}

void Joint::awake() {
  // buildJoint gives up without a body on the joint's own object.
  if (!getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
}
void Joint::onEnable() {
  auto& w = worldOf(*this);
  impl_->dirty = true;
  w.registerJoint(*impl_);
}
void Joint::onDisable() {
  if (impl_->world) impl_->world->unregisterJoint(*impl_);
}
void Joint::onDestroy() {
  if (impl_->world) impl_->world->unregisterJoint(*impl_);
}

// Gives the current joint, building it first when something changed, so readings follow field
// edits made since the last step.
b2Joint* jointOf(const Joint& j) {
  Joint::Impl* ji = j.impl();
  if (ji->world) ji->world->ensureJoint(*ji);
  return ji->joint;
}
void refreshJoint(const Joint& j) {
  if (jointOf(j)) j.impl()->world->pushJointSettings(*j.impl());
}

void Joint::setConnectedBody(Rigidbody* b) {
  // The new joint is made at its next use or before the next step.
  connectedBody.reset(b);
  impl_->dirty = true;
}
void Joint::setBreakForce(float f) { breakForce = f; }
Vec2 Joint::reactionForce() const {
  b2Joint* j = jointOf(*this);
  return j ? fromB2(j->GetReactionForce(impl_->lastInvDt)) : Vec2{};
}
float Joint::reactionTorque() const {
  b2Joint* j = jointOf(*this);
  return j ? j->GetReactionTorque(impl_->lastInvDt) : 0.0f;
}
bool Joint::isBroken() const { return impl_->broken; }
void Joint::rebuild() {
  impl_->dirty = true;
  if (impl_->world) impl_->world->ensureJoint(*impl_);
}


FW_REGISTER(Joint, Component) {
  t.field("connectedBody", &Joint::connectedBody);
  t.field("anchor", &Joint::anchor);
  t.field("connectedAnchor", &Joint::connectedAnchor);
  t.field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
  t.field("enableCollision", &Joint::enableCollision);
  t.field("breakForce", &Joint::breakForce);
}

}  // namespace fw
