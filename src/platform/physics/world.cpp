/*
 * Advances the physics of a scene and holds the layer collision matrix. physicsFrame divides a
 * frame into steps; each step brings Box2D in line with the components, simulates, collects and
 * delivers events, and last copies body poses to the transforms. Delivery comes before the copying
 * so that a transform moved by a handler shows a changed stamp and keeps its new pose. The matrix
 * is one table shared by all worlds, and each world compares its version to learn of changes.
 */
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/time/time.h"

namespace fw {

namespace {
double gBox2dMilliseconds = 0;
}  // namespace

namespace physics_detail {
MatrixTable& matrixTable() {
  // Built on first call, so use during static initialization finds it ready.
  static MatrixTable m;
  return m;
}
}  // namespace physics_detail

using physics_detail::matrixTable;

// ---- the step

void PhysicsWorld::Impl::purgeDead() {
  // The dead are gathered first and removed afterwards, so no list changes while it is being
  // walked. Colliders go before bodies because Box2D destroys a body's fixtures along with it.
  std::vector<Collider::Impl*> deadC;
  for (auto* c : colliders)
    if (!c->owner->isAlive()) deadC.push_back(c);
  for (auto* c : deadC) unregisterCollider(*c);
  std::vector<Rigidbody::Impl*> deadB;
  for (auto* b : bodies)
    if (!b->owner->isAlive()) deadB.push_back(b);
  for (auto* b : deadB) destroyBody(*b);
  std::vector<Joint::Impl*> deadJ;
  for (auto* j : joints)
    if (!j->owner->isAlive()) deadJ.push_back(j);
  for (auto* j : deadJ) unregisterJoint(*j);
}

void PhysicsWorld::Impl::syncBefore() {
  if (scene.deathCount() != deathsSeen) {
    deathsSeen = scene.deathCount();
    purgeDead();
  }
  // A world starts at version 0 and the table at 1, so the first step refilters too. Refilter
  // makes Box2D ask ShouldCollide again for contacts that already exist.
  if (matrixVersion != matrixTable().version) {
    matrixVersion = matrixTable().version;
    for (auto* c : colliders)
      for (b2Fixture* f : c->fixtures) f->Refilter();
  }
  // Bodies come first, so colliders and joints are matched against poses already teleported. The
  // loops go by index, which stays valid if a list grows on the way.
  for (size_t i = 0; i < bodies.size(); ++i) {
    Rigidbody::Impl& r = *bodies[i];
    if (!r.body->IsEnabled()) continue;
    applySettings(r);
    if (r.owner->transform().changeStamp() != r.stamp) teleport(r);
  }
  for (size_t i = 0; i < colliders.size(); ++i) syncCollider(*colliders[i]);
  for (size_t i = 0; i < joints.size(); ++i) {
    Joint::Impl& ji = *joints[i];
    ensureJoint(ji);
    if (ji.joint) pushJointSettings(ji);
  }
}

void PhysicsWorld::Impl::afterStep(float dt) {
  takeEvents();
  // The inverse step length turns a joint's impulse into a force; PhysicsWorld::step has already
  // refused a dt of zero.
  checkBreaks(1.0f / dt);
}

void PhysicsWorld::Impl::writeBack() {
  if (orderDirty) {
    writeOrder = bodies;
    // Parents are written before their children, as moving a parent afterwards would carry the
    // child away from the pose just set. Bodies of equal depth keep their list order.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const Rigidbody::Impl* a, const Rigidbody::Impl* b) { return a->depth < b->depth; });
    orderDirty = false;
  }
  if (ancestryDirty) {
    for (auto* r : bodies) r->hasBodyAncestor = r->owner->isAlive() && bodyAbove(r->owner->transform());
    ancestryDirty = false;
  }
  for (Rigidbody::Impl* r : writeOrder) {
    b2Body* b = r->body;
    if (!b || !r->owner->isAlive() || !b->IsEnabled()) continue;
    Transform& t = r->owner->transform();
    if (t.changeStamp() != r->stamp) continue;  // moved by code meanwhile: teleports next step
    const b2Vec2& p = b->GetPosition();
    float a = b->GetAngle();
    // A resting body is skipped, but not one below another body: the ancestor's write may have
    // moved its transform even though its own Box2D pose is unchanged.
    if (!r->hasBodyAncestor && p == r->lastPos && a == r->lastAngle) continue;
    r->lastPos = p;
    r->lastAngle = a;
    t.setWorldPoseFromPhysics({p.x, p.y}, a * kRad2Deg);
  }
}

void PhysicsWorld::Impl::step(float dt) {
  syncBefore();
  ++stepNo;
  inStep = true;
  world.Step(dt, kVelocityIterations, kPositionIterations);
  // Adds up over all worlds.
  gBox2dMilliseconds += world.GetProfile().step;
  inStep = false;
  afterStep(dt);
  // Handlers run only after Box2D has returned, since its world is locked during Step and can't
  // create or destroy bodies then.
  deliver();
  writeBack();
}

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(Scene* s) { return s ? s->findService<PhysicsWorld>() : nullptr; }
PhysicsWorld& PhysicsWorld::current() {
  Scene* s = Scene::current();
  if (!s) throw std::logic_error("no running scene has physics");
  return s->service<PhysicsWorld>();
}

Vec2 PhysicsWorld::gravity() const { return fromB2(impl_->world.GetGravity()); }
void PhysicsWorld::setGravity(Vec2 g) {
  if (g == gravity()) return;
  impl_->world.SetGravity(toB2(g));
  // Sleeping bodies are not integrated, so without waking they would ignore the new gravity.
  for (b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}


void PhysicsWorld::step(float dt) {
  // Written this way round, the test turns away NaN as well as zero and negative lengths.
  if (!(dt > 0)) return;
  stepLength_ = dt;
  impl_->step(dt);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->stepNo; }
double PhysicsWorld::box2dMilliseconds() { return gBox2dMilliseconds; }

void PhysicsWorld::forEachShape(const std::function<void(const DebugShape&)>& fn) const {
  for (Collider::Impl* ci : impl_->colliders) {
    for (b2Fixture* f : ci->fixtures) {
      b2Body* b = f->GetBody();
      if (!b->IsEnabled()) continue;
      const b2Transform& xf = b->GetTransform();
      DebugShape s;
      s.trigger = f->IsSensor();
      s.dynamic = b->GetType() == b2_dynamicBody;
      s.awake = b->IsAwake();
      if (f->GetType() == b2Shape::e_circle) {
        auto* c = static_cast<b2CircleShape*>(f->GetShape());
        s.kind = DebugShape::Circle;
        // Shapes store their points in the body's frame; b2Mul with the body's transform brings
        // them into world space.
        s.centre = fromB2(b2Mul(xf, c->m_p));
        s.radius = c->m_radius;
      } else if (f->GetType() == b2Shape::e_polygon) {
        auto* p = static_cast<b2PolygonShape*>(f->GetShape());
        s.kind = DebugShape::Polygon;
        for (int i = 0; i < p->m_count; ++i) s.points.push_back(fromB2(b2Mul(xf, p->m_vertices[i])));
        s.centre = fromB2(b2Mul(xf, p->m_centroid));
      } else {
        continue;
      }
      fn(s);
    }
  }
}


// ---------------------------------------------------------------------------------------------
// Collision matrix and the frame hook

void CollisionMatrix::setCollide(int a, int b, bool collide) {
  // Shifting a 32-bit value by 32 or more is undefined, so layers outside 0 to 31 are ignored.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto& m = matrixTable();
  if (collide) {
    // Both rows change together, keeping the matrix symmetric so that collides can read just one.
    // Parting layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
    m.rows[a] |= 1u << b;
    m.rows[b] |= 1u << a;
  } else {
    m.rows[a] &= ~(1u << b);
    m.rows[b] &= ~(1u << a);
  }
  ++m.version;
}
bool CollisionMatrix::collides(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (matrixTable().rows[a] >> b) & 1u;
}
void CollisionMatrix::reset() {
  auto& m = matrixTable();
  std::fill(std::begin(m.rows), std::end(m.rows), ~0u);
  // The version goes on counting rather than restarting, or a world could miss the reset.
  ++m.version;
}

void physicsFrame(Scene* scene) {
  float scale = Time::timeScale();
  if (!scene || !(scale > 0)) return;
  PhysicsWorld* w = PhysicsWorld::of(scene);
  if (!w) return;
  // Faster time means more steps, none longer than a normal frame: scale 2.5 gives 3 steps of
  // about 0.83 frame each, scale 0.5 one step of half a frame.
  int n = scale <= 1 ? 1 : int(std::ceil(scale));
  float dt = Time::kFrameSeconds * scale / float(n);
  for (int i = 0; i < n; ++i) w->step(dt);
}


}  // namespace fw

// Records used by the physics components' fields.
FW_DEFINE_RECORD(fw::PhysicsMaterial, PhysicsMaterial) {
  t.field("friction", &fw::PhysicsMaterial::friction);
  t.field("bounciness", &fw::PhysicsMaterial::bounciness);
}
FW_DEFINE_RECORD(fw::JointMotor, JointMotor) {
  t.field("motorSpeed", &fw::JointMotor::motorSpeed);
  t.field("maxMotorTorque", &fw::JointMotor::maxMotorTorque);
}
FW_DEFINE_RECORD(fw::JointLimits, JointLimits) {
  t.field("min", &fw::JointLimits::min);
  t.field("max", &fw::JointLimits::max);
}

namespace fw {

}  // namespace fw
