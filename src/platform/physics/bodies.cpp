/*
 * Keeps a Box2D body behind a Rigidbody component, creating it on demand and copying component
 * fields into it when they differ from the values last pushed. Accessors reach the body through
 * bodyOf; without one, the getters fall back to pending values, the Transform or zero. Transform
 * changes go in through teleport, which also records the pose it pushed. Angles are degrees on the
 * component side and radians in Box2D. Destroying a body detaches its colliders first, then lets
 * the living ones rebuild on another host.
 */
#include "platform/physics/physics_internal.h"

#include <algorithm>

namespace fw {

// ---- the world's side of bodies

int PhysicsWorld::Impl::depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

bool PhysicsWorld::Impl::bodyAbove(const Transform& t) {
  for (const Transform* p = t.parent(); p; p = p->parent())
    if (p->gameObject().getComponent<Rigidbody>()) return true;
  return false;
}

// Scales the mass data Box2D derives from the fixtures to the component's mass, keeping the centre
// and the distribution. If the fixtures give mass 4 and inertia 2 and the component asks for 1, k
// is 0.25 and the inertia becomes 0.5. Must run again after fixtures change, since Box2D then
// recomputes the mass from densities.
void PhysicsWorld::Impl::applyMass(Rigidbody::Impl& r) {
  b2Body* b = r.body;
  // Recorded even for a kinematic body; the switch back to dynamic sets massDue, so the mass is
  // applied then.
  r.mass = r.owner->mass;
  if (!b || b->GetType() != b2_dynamicBody) return;
  float m = std::max(r.owner->mass, 1e-4f);
  // Brings back the density-based values; otherwise the previous SetMassData result would be
  // scaled instead.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  if (md.mass > 0 && b->GetFixtureList()) {
    float k = m / md.mass;
    md.mass = m;
    md.I *= k;
  } else {
    md.mass = m;
    md.center.SetZero();
    md.I = m / 6.0f;  // a unit square's
  }
  b->SetMassData(&md);
}

void PhysicsWorld::Impl::applySettings(Rigidbody::Impl& r) {
  Rigidbody& o = *r.owner;
  b2Body* b = r.body;
  if (!b) return;
  // SetType and SetFixedRotation make Box2D recompute mass from densities, so either one also
  // calls for applyMass, run once at the end.
  bool massDue = o.mass != r.mass;
  if (o.isKinematic != r.kinematic) {
    r.kinematic = o.isKinematic;
    b->SetType(r.kinematic ? b2_kinematicBody : b2_dynamicBody);
    massDue = true;
    b->SetAwake(true);
  }
  if (o.freezeRotation != r.freeze) {
    r.freeze = o.freezeRotation;
    b->SetFixedRotation(r.freeze);
    massDue = true;
  }
  if (o.gravityScale != r.gravityScale) {
    r.gravityScale = o.gravityScale;
    b->SetGravityScale(r.gravityScale);
    // A sleeping body is not integrated and would not react to the new gravity until something
    // else woke it.
    b->SetAwake(true);
  }
  if (o.linearDamping != r.linearDamping) {
    r.linearDamping = o.linearDamping;
    // The cache holds the raw value and Box2D the clamped one, so a negative damping is not taken
    // for a new change on the next call.
    b->SetLinearDamping(std::max(0.0f, r.linearDamping));
  }
  if (o.angularDamping != r.angularDamping) {
    r.angularDamping = o.angularDamping;
    b->SetAngularDamping(std::max(0.0f, r.angularDamping));
  }
  if (o.bullet != r.bullet) {
    r.bullet = o.bullet;
    b->SetBullet(r.bullet);
  }
  if (massDue) applyMass(r);
}

// Moving a static or kinematic body does not by itself wake sleepers resting on it; without this
// they could hang in the air.
void PhysicsWorld::Impl::wakeTouching(b2Body* b) {
  for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

Rigidbody::Impl* PhysicsWorld::Impl::ensureBody(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  if (r.body) return &r;
  if (!rb.isAlive()) return nullptr;
  r.world = this;
  Transform& t = rb.transform();
  b2BodyDef d;
  d.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
  Vec3 p = t.position();
  d.position = {p.x, p.y};
  d.angle = t.rotation() * kDeg2Rad;
  d.linearVelocity = toB2(r.pendingVelocity);
  d.angularVelocity = r.pendingAngular;
  d.enabled = rb.isActiveAndEnabled();
  // Box2D holds this raw pointer, so the Impl must keep its address for as long as the body
  // exists.
  d.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  r.body = world.CreateBody(&d);
  r.kinematic = rb.isKinematic;
  // These caches mirror the defaults in b2BodyDef, so applySettings pushes just the fields that
  // differ from them. The mass of -1 is there to differ from an ordinary mass and force applyMass.
  r.mass = -1;
  r.gravityScale = 1;
  r.linearDamping = r.angularDamping = 0;
  r.freeze = r.bullet = false;
  r.stamp = t.changeStamp();
  r.scale = t.lossyScale();
  r.depth = depthOf(t);
  r.lastPos = d.position;
  r.lastAngle = d.angle;
  applySettings(r);
  bodies.push_back(&r);
  orderDirty = true;
  ancestryDirty = true;
  return &r;
}

void PhysicsWorld::Impl::destroyBody(Rigidbody::Impl& r) {
  if (!r.body) return;
  // A copy, because teardownShapes erases entries from r.colliders while this loop runs.
  std::vector<Collider::Impl*> attached = r.colliders;
  for (auto* ci : attached) teardownShapes(*ci);
  r.colliders.clear();
  b2Body* b = r.body;
  // Cleared after the teardown, which finds its host through this pointer, and before the rebuilds
  // below.
  r.body = nullptr;
  world.DestroyBody(b);
  std::erase(bodies, &r);
  std::erase(writeOrder, &r);
  ancestryDirty = true;
  // Colliders that live on find their new owner (an ancestor's body, or a static one).
  for (auto* ci : attached)
    if (ci->owner->isAlive()) buildShapes(*ci);
}

void PhysicsWorld::Impl::teleport(Rigidbody::Impl& r) {
  Transform& t = r.owner->transform();
  Vec3 p = t.position();
  b2Vec2 pos{p.x, p.y};
  float ang = t.rotation() * kDeg2Rad;
  r.body->SetTransform(pos, ang);
  // A dynamic body must wake to react to its new place; any other kind wakes its neighbours
  // instead.
  if (r.body->GetType() == b2_dynamicBody) r.body->SetAwake(true);
  else wakeTouching(r.body);
  // The pushed pose and stamp become the known state, so later comparisons start from here.
  r.lastPos = pos;
  r.lastAngle = ang;
  r.stamp = t.changeStamp();
  Vec3 s = t.lossyScale();
  if (!(s == r.scale)) {
    r.scale = s;
    ++r.scaleVersion;
  }
  int d = depthOf(t);
  if (d != r.depth) {
    r.depth = d;
    orderDirty = true;
  }
  ancestryDirty = ancestryDirty || r.depth > 0;
}

// ---- Rigidbody

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>(this)) {}
Rigidbody::~Rigidbody() {
  // Does nothing after onDestroy, as destroyBody has already cleared the body pointer.
  if (impl_->world && impl_->body) impl_->world->destroyBody(*impl_);
}

void Rigidbody::awake() {}

void Rigidbody::onEnable() {
  auto& w = worldOf(*this);
  Impl* r = w.ensureBody(*this);
  if (!r) return;
  // A body just created already has the current pose. One that was disabled may have missed
  // Transform changes, so it is moved to the Transform on return.
  if (!r->body->IsEnabled()) {
    r->body->SetEnabled(true);
    w.teleport(*r);
  }
  // Colliders built earlier, on a static body or an outer Rigidbody, now move to this one.
  w.adoptBelow(*this);
}

void Rigidbody::onDisable() {
  // Body and fixtures are kept, so enabling again needs no rebuild.
  if (impl_->body) impl_->body->SetEnabled(false);
}

void Rigidbody::onDestroy() {
  if (impl_->world) impl_->world->destroyBody(*impl_);
}

namespace {
b2Body* bodyOf(const Rigidbody& rb) {
  Rigidbody::Impl* r = rb.impl();
  // Even const getters may create the body, hence the const_cast. A dead component without a body
  // yields null, which callers must handle.
  if (!r->body && rb.isAlive()) worldOf(rb).ensureBody(const_cast<Rigidbody&>(rb));
  return r->body;
}
}  // namespace

Vec2 Rigidbody::velocity() const {
  b2Body* b = bodyOf(*this);
  return b ? fromB2(b->GetLinearVelocity()) : impl_->pendingVelocity;
}
void Rigidbody::setVelocity(Vec2 v) {
  if (b2Body* b = bodyOf(*this)) {
    b->SetLinearVelocity(toB2(v));
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  } else {
    impl_->pendingVelocity = v;
  }
}
float Rigidbody::angularVelocity() const {
  b2Body* b = bodyOf(*this);
  return (b ? b->GetAngularVelocity() : impl_->pendingAngular) * kRad2Deg;
}
void Rigidbody::setAngularVelocity(float d) {
  if (b2Body* b = bodyOf(*this)) {
    b->SetAngularVelocity(d * kDeg2Rad);
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  } else {
    // Stored in radians, as ensureBody hands it straight to Box2D; the getter converts back.
    impl_->pendingAngular = d * kDeg2Rad;
  }
}
void Rigidbody::setMass(float m) {
  mass = m;
  if (bodyOf(*this)) impl_->world->applyMass(*impl_);
}
void Rigidbody::setGravityScale(float g) {
  gravityScale = g;
  // If bodyOf has just created the body, the new value is already in it and applySettings finds no
  // difference.
  if (bodyOf(*this)) impl_->world->applySettings(*impl_);
}
void Rigidbody::setKinematic(bool k) {
  isKinematic = k;
  if (bodyOf(*this)) impl_->world->applySettings(*impl_);
}
void Rigidbody::setFreezeRotation(bool f) {
  freezeRotation = f;
  if (bodyOf(*this)) impl_->world->applySettings(*impl_);
}
void Rigidbody::setDamping(float linear, float angular) {
  linearDamping = linear;
  angularDamping = angular;
  if (bodyOf(*this)) impl_->world->applySettings(*impl_);
}

Vec2 Rigidbody::position() const {
  b2Body* b = bodyOf(*this);
  return b ? fromB2(b->GetPosition()) : transform().position().xy();
}
float Rigidbody::rotation() const {
  b2Body* b = bodyOf(*this);
  return b ? b->GetAngle() * kRad2Deg : transform().rotation();
}
Vec2 Rigidbody::worldCenterOfMass() const {
  b2Body* b = bodyOf(*this);
  return b ? fromB2(b->GetWorldCenter()) : position();
}

void Rigidbody::addForce(Vec2 f, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  // A force acts over the next step, while an impulse changes velocity at once: 2 on a mass of 4
  // adds 0.5 m/s. The flag wakes a sleeping body.
  if (mode == ForceMode::Force) b->ApplyForceToCenter(toB2(f), true);
  else b->ApplyLinearImpulseToCenter(toB2(f), true);
}
void Rigidbody::addRelativeForce(Vec2 local, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  // Turns the direction by the body's angle; the length stays the same and scale plays no part.
  addForce(fromB2(b->GetWorldVector(toB2(local))), mode);
}
void Rigidbody::addForceAtPosition(Vec2 f, Vec2 p, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  if (mode == ForceMode::Force) b->ApplyForce(toB2(f), toB2(p), true);
  else b->ApplyLinearImpulse(toB2(f), toB2(p), true);
}
void Rigidbody::addTorque(float t, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  if (mode == ForceMode::Force) b->ApplyTorque(t, true);
  else b->ApplyAngularImpulse(t, true);
}
Vec2 Rigidbody::velocityAtPoint(Vec2 p) const {
  b2Body* b = bodyOf(*this);
  // Adds the spin to the linear velocity: at 2 rad/s, a point 3 m right of the centre of mass
  // gains (0, 6).
  return b ? fromB2(b->GetLinearVelocityFromWorldPoint(toB2(p))) : Vec2{};
}

void Rigidbody::moveTo(Vec2 pos, float degrees) {
  Transform& t = transform();
  // The Transform goes first because teleport reads the pose from it. A disabled body is skipped
  // here and catches up in onEnable.
  t.setPosition(Vec3(pos, t.position().z));
  t.setRotation(degrees);
  b2Body* b = bodyOf(*this);
  if (b && b->IsEnabled()) impl_->world->teleport(*impl_);
}
void Rigidbody::wakeUp() {
  if (b2Body* b = bodyOf(*this)) b->SetAwake(true);
}
bool Rigidbody::isAwake() const {
  // Reads the pointer directly, so asking does not create a body; without one the answer is false.
  b2Body* b = impl_->body;
  return b && b->IsAwake();
}


// A field written directly, not through its setter, reaches Box2D at the next applySettings, which
// compares it with the cached copy.
FW_REGISTER(Rigidbody, Component) {
  t.field("mass", &Rigidbody::mass);
  t.field("gravityScale", &Rigidbody::gravityScale);
  t.field("linearDamping", &Rigidbody::linearDamping);
  t.field("angularDamping", &Rigidbody::angularDamping);
  t.field("isKinematic", &Rigidbody::isKinematic);
  t.field("freezeRotation", &Rigidbody::freezeRotation);
  t.field("bullet", &Rigidbody::bullet);
  t.message("wakeUp", &Rigidbody::wakeUp);
}

}  // namespace fw
