/*
 * Runs a Box2D world for a scene and ties it to the Rigidbody, Collider and Joint components. Each
 * component owns an Impl mirroring what Box2D was given, and the world keeps plain pointers to
 * these, so a component must leave the world's lists before it dies. A step brings Box2D up to
 * date with transforms and settings, solves, gathers events and broken joints, calls handlers, and
 * last writes moved poses back to the transforms. Change stamps tell when code has moved an
 * object. Components speak degrees, Box2D radians.
 */
#include "platform/physics/physics.h"
#include "platform/scene/guarded_call.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/physics/polygon_pieces.h"
#include "platform/time/time.h"

namespace fw {

using physics_detail::Outline;

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kMinExtent = 1e-3f;  // shapes thinner than this are not built (scaled away)

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Row a, bit b says whether layers a and b collide; at first all do. Each world compares version
// with its own matrixVersion, which starts at 0, so its first step filters the contacts once and
// later steps only after a change.
struct MatrixTable {
  uint32_t rows[32];
  uint64_t version = 1;
  MatrixTable() { std::fill(std::begin(rows), std::end(rows), ~0u); }
};
// One table for the whole program, shared by every world and made at first use.
MatrixTable& matrixTable() {
  static MatrixTable m;
  return m;
}


enum class ShapeKind { Box, Circle, Polygon };

// Everything a built shape depends on besides the pose of its body.
struct ShapeSettings {
  ShapeKind kind = ShapeKind::Box;
  Vec2 size;
  float radius = 0;
  std::vector<Vec2> points;
  Vec2 offset;
  bool trigger = false;
  PhysicsMaterial material;
  float density = 1;
  bool operator==(const ShapeSettings& o) const {
    return kind == o.kind && size == o.size && radius == o.radius && points == o.points && offset == o.offset &&
           trigger == o.trigger && material.friction == o.material.friction &&
           material.bounciness == o.material.bounciness && density == o.density;
  }
};

// Where a collider's shape sits: on which body, and its pose and scale in that body's frame.
struct Placement {
  Rigidbody* body = nullptr;
  Vec2 relPos;
  float relAngle = 0;
  Vec2 scale{1, 1};
  bool operator==(const Placement& o) const {
    return body == o.body && relPos == o.relPos && relAngle == o.relAngle && scale == o.scale;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Per-component state

struct Rigidbody::Impl {
  explicit Impl(Rigidbody* o) : owner(o) {}
  Rigidbody* owner;
  PhysicsWorld::Impl* world = nullptr;
  b2Body* body = nullptr;
  std::vector<Collider::Impl*> colliders;
  // The transform's change stamp when the body was last placed from it; another value means that
  // code has moved the object since.
  uint64_t stamp = 0;
  Vec3 scale{1, 1, 1};
  // Raised when teleport sees a new scale. Joints compare it with the value they were built at, as
  // their anchors depend on scale.
  uint32_t scaleVersion = 0;
  int depth = 0;
  bool hasBodyAncestor = false;
  // The pose last exchanged with the transform, so that writeBack can skip a body that did not
  // move.
  b2Vec2 lastPos{0, 0};
  float lastAngle = 0;
  // Settings as last given to Box2D.
  float mass = -1, gravityScale = 1, linearDamping = 0, angularDamping = 0;
  bool kinematic = false, freeze = false, bullet = false;
  // Velocities set while there is no body; ensureBody starts the new body with them.
  Vec2 pendingVelocity;
  float pendingAngular = 0;  // rad/s
};

struct Collider::Impl {
  explicit Impl(Collider* o) : owner(o) {}
  Collider* owner;
  PhysicsWorld::Impl* world = nullptr;
  // 0 until the first registration, then fixed for good. It orders the two sides of a pair, forms
  // the pair's key and sorts query results.
  uint32_t id = 0;
  bool registered = false;
  std::vector<b2Fixture*> fixtures;
  Rigidbody::Impl* body = nullptr;  // attached body, null when static
  b2Body* staticBody = nullptr;     // own static body when no rigid body is attached
  uint64_t stamp = 0;
  ShapeSettings settings;
  Placement placement;
  int layer = 0;
  // The components that handle some physics event, of the collider's object and then of its
  // body's object, with the hooks each handles; kept against the two component lists.
  struct Listener {
    Component* component;
    uint32_t hooks;
  };
  std::vector<Listener> listeners;
  uint32_t listenMask = 0;  // union of their hooks
  const GameObject* listenBodyObject = nullptr;
  uint64_t listenVersion[2] = {0, 0};
};

struct Joint::Impl {
  explicit Impl(Joint* o) : owner(o) {}
  Joint* owner;
  PhysicsWorld::Impl* world = nullptr;
  b2Joint* joint = nullptr;
  bool registered = false;
  // Set when the Box2D joint no longer matches the component or is gone; the next ensureJoint
  // makes it again.
  bool dirty = true;
  bool broken = false;
  Ref<Rigidbody> ownBody, connBody;
  uint32_t ownScaleVersion = 0, connScaleVersion = 0;
  std::vector<float> signature;
  // Inverse of the last step's length, which Box2D needs to turn the solver's impulses into
  // forces: a step of 0.02 gives 50. The start value serves readings before the first step.
  float lastInvDt = 60;
};

// ---------------------------------------------------------------------------------------------
// The world

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, -9.81f)) {
    // The world calls back into this object for touches, filtering and implicit destruction, so
    // the listeners are in place before any body exists.
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    b2BodyDef gd;
    // A fixed body at the origin, the other end of joints that name no connected body.
    ground = world.CreateBody(&gd);
  }
  // Components may outlive the world. Cutting their pointers here keeps their destructors from
  // calling a world that is gone.
  ~Impl() override {
    for (auto* b : bodies) {
      b->world = nullptr;
      b->body = nullptr;
      b->colliders.clear();
    }
    for (auto* c : colliders) {
      c->world = nullptr;
      c->fixtures.clear();
      c->body = nullptr;
      c->staticBody = nullptr;
      c->registered = false;
    }
    for (auto* j : joints) {
      j->world = nullptr;
      j->joint = nullptr;
      j->registered = false;
    }
  }

  // The record of two touching colliders. It lives from their first contact to the end of the
  // touch, however many fixtures of each meet in between.
  struct Pair {
    uint64_t key = 0;
    Ref<Collider> a, b;  // a has the lower id
    std::vector<b2Contact*> contacts;
    bool used = false;
    bool trigger = false;
    // The last contact left between steps. BeginContact clears this if a rebuilt shape takes the
    // touch up again; otherwise afterStep ends it.
    bool pendingEnd = false;
    uint64_t beganStep = 0;
  };
  enum class EventKind : uint8_t { Enter, Stay, Exit };
  // Events live only from the step to their delivery right after it, while nothing is freed, so
  // they hold plain pointers; their contact points sit in one buffer shared by the step's events.
  struct Event {
    EventKind kind;
    bool trigger;
    Collider* a;
    Collider* b;
    Rigidbody* ra;  // their bodies when the event was taken
    Rigidbody* rb;
    uint32_t firstPoint, pointCount;  // in eventPoints: point, normal from a toward b
    Vec2 relVel;                      // b minus a
  };
  struct Break {
    Ref<Joint> joint;
    float force;
  };

  Scene& scene;
  b2World world;
  b2Body* ground;
  std::vector<Rigidbody::Impl*> bodies;
  std::vector<Collider::Impl*> colliders;
  std::vector<Joint::Impl*> joints;
  std::vector<Rigidbody::Impl*> writeOrder;
  bool orderDirty = true;
  bool ancestryDirty = true;
  uint32_t nextColliderId = 1;
  uint64_t matrixVersion = 0;

  std::vector<Pair> pairs;
  std::vector<uint32_t> freePairs;
  std::unordered_map<uint64_t, uint32_t> pairIndex;  // lookup only; never iterated
  std::vector<uint64_t> pendingEnds;
  std::vector<Event> events, spareEvents;
  std::vector<std::pair<Vec2, Vec2>> eventPoints, sparePoints;
  std::vector<Break> breaks;
  // Tells EndContact whether bodies moved apart during the step or a shape was taken away between
  // steps.
  bool inStep = false;
  uint64_t stepNo = 0;
  // Stays are looked for only while some touching collider could hear them; any new component or
  // rebuilt shape makes the next step look again.
  bool stayHeard = true;
  uint64_t censusVersion = 0;

  // ---- helpers ----
  static Collider::Impl* colliderOf(b2Fixture* f) {
    // The user data is the Collider::Impl that buildShapes put there, so the Impl must outlive its
    // fixtures.
    return reinterpret_cast<Collider::Impl*>(f->GetUserData().pointer);
  }

  static uint32_t hookFor(EventKind k, bool trigger) {
    switch (k) {
      case EventKind::Enter: return trigger ? hooks::TriggerEnter : hooks::CollisionEnter;
      case EventKind::Stay: return trigger ? hooks::TriggerStay : hooks::CollisionStay;
      case EventKind::Exit: return trigger ? hooks::TriggerExit : hooks::CollisionExit;
    }
    return 0;
  }

  // The listeners of a collider whose body sits on `bodyObj` (null: none, or its own object).
  static const std::vector<Collider::Impl::Listener>& listenersOf(Collider::Impl& ci, const GameObject* bodyObj) {
    const GameObject& own = ci.owner->gameObject();
    // A body on the collider's own object would list the same components a second time.
    if (bodyObj == &own) bodyObj = nullptr;
    uint64_t v0 = own.componentsVersion(), v1 = bodyObj ? bodyObj->componentsVersion() : 0;
    // Reading two version numbers replaces walking the components for each event; both must match,
    // and the body object too, since a collider can move under another body.
    if (ci.listenVersion[0] == v0 && ci.listenBodyObject == bodyObj && ci.listenVersion[1] == v1) return ci.listeners;
    ci.listeners.clear();
    ci.listenMask = 0;
    auto take = [&](const GameObject& go) {
      for (auto& comp : go.components())
        if (uint32_t h = comp->hooks() & hooks::Physics) {
          ci.listeners.push_back({comp.get(), h});
          ci.listenMask |= h;
        }
    };
    take(own);
    if (bodyObj) take(*bodyObj);
    ci.listenVersion[0] = v0;
    ci.listenVersion[1] = v1;
    ci.listenBodyObject = bodyObj;
    return ci.listeners;
  }

  // The physics hooks handled by anything that hears this collider's events.
  static uint32_t hearing(Collider::Impl* ci) {
    listenersOf(*ci, ci->body ? &ci->body->owner->gameObject() : nullptr);
    return ci->listenMask;
  }
  static bool hears(Collider::Impl* lo, Collider::Impl* hi, EventKind k, bool trigger) {
    return ((hearing(lo) | hearing(hi)) & hookFor(k, trigger)) != 0;
  }

  Pair& pairFor(Collider::Impl* lo, Collider::Impl* hi, uint64_t key) {
    auto it = pairIndex.find(key);
    // A known pair comes back as it is, pendingEnd included; BeginContact needs that flag to tell
    // a rebuilt shape from a new touch.
    if (it != pairIndex.end()) return pairs[it->second];
    uint32_t slot;
    if (!freePairs.empty()) {
      slot = freePairs.back();
      freePairs.pop_back();
    } else {
      slot = uint32_t(pairs.size());
      // This can move the whole array, so callers must not hold a Pair reference across another
      // pairFor.
      pairs.emplace_back();
    }
    Pair& p = pairs[slot];
    p.key = key;
    p.a.reset(lo->owner);
    p.b.reset(hi->owner);
    p.used = true;
    p.pendingEnd = false;
    p.contacts.clear();
    pairIndex.emplace(key, slot);
    return p;
  }
  void freePair(uint64_t key) {
    auto it = pairIndex.find(key);
    if (it == pairIndex.end()) return;
    Pair& p = pairs[it->second];
    // Releases the two refs and clears used; the slot's place in the array stays.
    p = Pair{};
    freePairs.push_back(it->second);
    pairIndex.erase(it);
  }

  // Contact data of the given contacts, oriented from `lo` toward `hi`.
  void snapshot(Event& e, const std::vector<b2Contact*>& list, Collider::Impl* lo) {
    bool first = true;
    e.firstPoint = uint32_t(eventPoints.size());
    for (b2Contact* c : list) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      // Decides the direction: if fixture A belongs to hi, Box2D's normal runs from hi to lo and
      // has to be negated.
      bool flip = colliderOf(c->GetFixtureA()) != lo;
      Vec2 n = fromB2(wm.normal);
      if (flip) n = -n;
      b2Body* bl = (flip ? c->GetFixtureB() : c->GetFixtureA())->GetBody();
      b2Body* bh = (flip ? c->GetFixtureA() : c->GetFixtureB())->GetBody();
      int count = c->GetManifold()->pointCount;
      // A contact has one normal for its one or two points, so it is stored with each point.
      for (int i = 0; i < count; ++i) eventPoints.emplace_back(fromB2(wm.points[i]), n);
      if (first) {
        // Only the first contact sets the velocity. Sensors yield no points, so for them it is
        // taken midway between the centres of mass.
        b2Vec2 at = count > 0 ? wm.points[0] : 0.5f * (bl->GetWorldCenter() + bh->GetWorldCenter());
        e.relVel = fromB2(bh->GetLinearVelocityFromWorldPoint(at) - bl->GetLinearVelocityFromWorldPoint(at));
        first = false;
      }
    }
    e.pointCount = uint32_t(eventPoints.size()) - e.firstPoint;
  }

  static Vec2 centreVelocity(Collider* c) {
    if (!c) return {};
    Rigidbody* rb = c->attachedRigidbody();
    return rb ? rb->velocity() : Vec2{};
  }

  // The bodies are noted now, because a handler may detach or destroy them before the event
  // reaches the other side. Exits pass no contact list: their contacts are gone, so they carry no
  // points and use the bodies' own velocities.
  void pushEvent(EventKind k, bool trigger, Pair& p, Collider::Impl* lo, const std::vector<b2Contact*>* list) {
    Event e{k, trigger, p.a.getUnchecked(), p.b.getUnchecked(), nullptr, nullptr, 0, 0, {}};
    if (Collider* a = p.a.get()) e.ra = a->attachedRigidbody();
    if (Collider* b = p.b.get()) e.rb = b->attachedRigidbody();
    if (list && lo) snapshot(e, *list, lo);
    else e.relVel = centreVelocity(p.b.get()) - centreVelocity(p.a.get());
    events.push_back(std::move(e));
  }

  // ---- Box2D callbacks: bookkeeping only ----
  void BeginContact(b2Contact* c) override {
    Collider::Impl* ca = colliderOf(c->GetFixtureA());
    Collider::Impl* cb = colliderOf(c->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    Collider::Impl* lo = ca->id < cb->id ? ca : cb;
    Collider::Impl* hi = lo == ca ? cb : ca;
    // Two 32-bit ids in one key, lower id on top, so both fixture orders find the same pair: ids 5
    // and 2 give 2 in the upper half, 5 in the lower.
    uint64_t key = (uint64_t(lo->id) << 32) | hi->id;
    Pair& p = pairFor(lo, hi, key);
    bool trig = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.contacts.push_back(c);
    // A polygon split into several pieces can touch with several fixtures; only the first contact
    // may start the touch.
    if (p.contacts.size() > 1) return;
    uint32_t heard = hearing(lo) | hearing(hi);
    // Somebody here could hear a stay, so afterStep has to look for stays.
    stayHeard = stayHeard || (heard & hookFor(EventKind::Stay, trig));
    if (p.pendingEnd) {  // shape rebuilt since the last step: the touch goes on
      p.pendingEnd = false;
      // Same kind as before: neither an exit nor an enter is due.
      if (trig == p.trigger) return;
      if (heard & hookFor(EventKind::Exit, p.trigger)) pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
    }
    p.trigger = trig;
    p.beganStep = stepNo;
    if (heard & hookFor(EventKind::Enter, trig)) pushEvent(EventKind::Enter, trig, p, lo, &p.contacts);
  }

  void EndContact(b2Contact* c) override {
    Collider::Impl* ca = colliderOf(c->GetFixtureA());
    Collider::Impl* cb = colliderOf(c->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    Collider::Impl* lo = ca->id < cb->id ? ca : cb;
    Collider::Impl* hi = lo == ca ? cb : ca;
    uint64_t key = (uint64_t(lo->id) << 32) | hi->id;
    auto it = pairIndex.find(key);
    if (it == pairIndex.end()) return;
    Pair& p = pairs[it->second];
    // Box2D may free the contact after this call, so its pointer has to go even when nobody hears
    // the exit.
    std::erase(p.contacts, c);
    if (!p.contacts.empty()) return;
    // Within a step the end is final, and the event is pushed before freePair wipes the pair.
    // Between steps it may only be a rebuild, so the pair is kept until afterStep.
    if (inStep) {
      if (hears(lo, hi, EventKind::Exit, p.trigger)) pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
      freePair(key);
    } else if (!p.pendingEnd) {
      // A shape went away between steps (disabled, rebuilt, destroyed): decided after the next step.
      p.pendingEnd = true;
      pendingEnds.push_back(key);
    }
  }

  // Box2D keeps the answer for a contact until its fixtures are refiltered, which is why a change
  // of layer or matrix needs Refilter. The layers are the copies held in the Impl; fixtures with
  // no collider are let through.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider::Impl* ca = colliderOf(fa);
    Collider::Impl* cb = colliderOf(fb);
    if (!ca || !cb) return true;
    return CollisionMatrix::collides(ca->layer, cb->layer);
  }

  // Called when Box2D destroys a joint because one of its bodies goes. Clearing the pointer keeps
  // destroyJoint from freeing it twice, and dirty lets ensureJoint try again with the bodies left.
  void SayGoodbye(b2Joint* j) override {
    if (auto* ji = reinterpret_cast<Joint::Impl*>(j->GetUserData().pointer)) {
      ji->joint = nullptr;
      ji->dirty = true;
    }
  }
  void SayGoodbye(b2Fixture* f) override {
    if (auto* ci = colliderOf(f)) std::erase(ci->fixtures, f);
  }

  // ---- bodies ----
  static int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
  }
  static bool bodyAbove(const Transform& t) {
    for (const Transform* p = t.parent(); p; p = p->parent())
      if (p->gameObject().getComponent<Rigidbody>()) return true;
    return false;
  }

  // Makes the body weigh what the component says while the shapes decide centre and inertia. Box2D
  // first computes these from the densities; then mass and inertia are scaled alike. With a
  // computed mass of 4, inertia 2 and a wanted mass of 10, k is 2.5 and the inertia becomes 5.
  void applyMass(Rigidbody::Impl& r) {
    b2Body* b = r.body;
    r.mass = r.owner->mass;
    // Only dynamic bodies take a mass. It was recorded above all the same, so applySettings does
    // not find it due in each step; a later switch to dynamic applies it.
    if (!b || b->GetType() != b2_dynamicBody) return;
    float m = std::max(r.owner->mass, 1e-4f);
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // Without fixtures, or with zero densities, there is nothing to scale, and the body gets a
    // plain inertia about its origin.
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

  // Sends Box2D only what differs from the last values sent, so it is cheap to run before each
  // step and catches fields written without a setter. Mass comes last, because changing the type
  // or the rotation lock makes Box2D recompute the mass from densities.
  void applySettings(Rigidbody::Impl& r) {
    Rigidbody& o = *r.owner;
    b2Body* b = r.body;
    if (!b) return;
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
      b->SetAwake(true);
    }
    if (o.linearDamping != r.linearDamping) {
      r.linearDamping = o.linearDamping;
      // The mirror holds the unclamped value: a damping of -1 is sent as 0 once and then compares
      // equal.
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

  // Moving a static or kinematic body by hand does not wake the sleepers resting on it.
  static void wakeTouching(b2Body* b) {
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->other->SetAwake(true);
  }

  // Returns the body's state, making the Box2D body on first need; null when there is none and the
  // component is dead. A body may thus exist before onEnable, disabled if its component is not
  // active.
  Rigidbody::Impl* ensureBody(Rigidbody& rb) {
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
    d.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    r.body = world.CreateBody(&d);
    r.kinematic = rb.isKinematic;
    // These are the values a new Box2D body has, so applySettings sends just the fields that
    // differ. The type went in with the definition, and a mass of -1 matches no sensible mass,
    // which makes the mass due.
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

  void destroyBody(Rigidbody::Impl& r) {
    if (!r.body) return;
    // A copy, because teardownShapes removes each collider from r.colliders as it goes.
    std::vector<Collider::Impl*> attached = r.colliders;
    for (auto* ci : attached) teardownShapes(*ci);
    r.colliders.clear();
    b2Body* b = r.body;
    r.body = nullptr;
    // Box2D also destroys the joints on the body and reports them through SayGoodbye.
    world.DestroyBody(b);
    std::erase(bodies, &r);
    std::erase(writeOrder, &r);
    ancestryDirty = true;
    // Colliders that live on find their new owner (an ancestor's body, or a static one).
    for (auto* ci : attached)
      if (ci->owner->isAlive()) buildShapes(*ci);
  }

  // Puts the body where the transform is, without sweeping through what lies between and without
  // touching its velocity.
  void teleport(Rigidbody::Impl& r) {
    Transform& t = r.owner->transform();
    Vec3 p = t.position();
    b2Vec2 pos{p.x, p.y};
    float ang = t.rotation() * kDeg2Rad;
    r.body->SetTransform(pos, ang);
    // A moved support has to wake what rests on it, or sleeping bodies would hang in the air.
    if (r.body->GetType() == b2_dynamicBody) r.body->SetAwake(true);
    else wakeTouching(r.body);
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
    // The object may have come under another parent, so whether a body stands above it is worked
    // out again; a root has none above.
    ancestryDirty = ancestryDirty || r.depth > 0;
  }

  // ---- colliders ----
  static ShapeSettings settingsOf(const Collider& c) {
    ShapeSettings s;
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
      s.kind = ShapeKind::Box;
      s.size = b->size;
    } else if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
      s.kind = ShapeKind::Circle;
      s.radius = ci->radius;
    } else if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
      s.kind = ShapeKind::Polygon;
      s.points = p->points;
    }
    s.offset = c.offset;
    s.trigger = c.isTrigger;
    s.material = c.material;
    s.density = c.density;
    return s;
  }

  // Whether the collider's settings still match what was built (no copies: runs every step).
  static bool sameSettings(const Collider& c, const ShapeSettings& s) {
    if (c.offset != s.offset || c.isTrigger != s.trigger || c.density != s.density ||
        c.material.friction != s.material.friction || c.material.bounciness != s.material.bounciness)
      return false;
    switch (s.kind) {
      // The kind was read from this same collider by settingsOf, so the cast matches its class.
      case ShapeKind::Box: return static_cast<const BoxCollider&>(c).size == s.size;
      case ShapeKind::Circle: return static_cast<const CircleCollider&>(c).radius == s.radius;
      case ShapeKind::Polygon: return static_cast<const PolygonCollider&>(c).points == s.points;
    }
    return false;
  }

  // Works out where the shape sits in its body's frame. A body on the same object, or none, leaves
  // position and angle at zero. For a body at (10, 0) turned 90 degrees and a collider at (10, 2),
  // relPos is (2, 0).
  static Placement placementOf(const Collider& c) {
    Placement pl;
    const Transform& t = c.transform();
    Vec3 s = t.lossyScale();
    pl.scale = {s.x, s.y};
    pl.body = c.getComponentInParent<Rigidbody>();
    if (pl.body && &pl.body->gameObject() != &c.gameObject()) {
      const Transform& bt = pl.body->transform();
      float br = bt.rotation();
      pl.relPos = (t.position().xy() - bt.position().xy()).rotated(-br);
      pl.relAngle = t.rotation() - br;
    }
    return pl;
  }

  // Shape corners in the body frame.
  static std::vector<Outline> outlines(const ShapeSettings& s, const Placement& pl, b2Vec2* circleCentre,
                                       float* circleRadius) {
    // Scale first, then turn, then shift: Box2D bodies have no scale, so it has to go into the
    // corners.
    auto place = [&](Vec2 p) { return Vec2{p.x * pl.scale.x, p.y * pl.scale.y}.rotated(pl.relAngle) + pl.relPos; };
    std::vector<Outline> out;
    *circleRadius = 0;
    switch (s.kind) {
      case ShapeKind::Box: {
        // A mirrored scale must not give negative extents: size (2, 1) at scale (-3, 1) gives half
        // extents 3 and 0.5.
        float hx = std::fabs(s.size.x * pl.scale.x) * 0.5f, hy = std::fabs(s.size.y * pl.scale.y) * 0.5f;
        if (hx < kMinExtent || hy < kMinExtent) break;
        Vec2 c = place(s.offset);
        Vec2 ax = Vec2{hx, 0}.rotated(pl.relAngle), ay = Vec2{0, hy}.rotated(pl.relAngle);
        // Counter-clockwise from the lower left; buildShapes reads the extents back from corners
        // 0, 1 and 3.
        out.push_back({c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay});
        break;
      }
      case ShapeKind::Circle: {
        // A circle stays a circle under uneven scale and takes the larger factor: radius 0.5 at
        // scale (2, 3) becomes 1.5.
        float r = std::fabs(s.radius) * std::max(std::fabs(pl.scale.x), std::fabs(pl.scale.y));
        if (r < kMinExtent) break;
        *circleCentre = toB2(place(s.offset));
        *circleRadius = r;
        break;
      }
      case ShapeKind::Polygon: {
        Outline o;
        for (Vec2 p : s.points) o.push_back(place(p + s.offset));
        // Box2D polygons are convex with few corners, so the outline is cut into pieces, and each
        // piece becomes a fixture.
        out = physics_detail::convexPieces(o);
        break;
      }
    }
    return out;
  }

  // Takes the collider out of Box2D. Destroying a fixture ends its contacts, which reach
  // EndContact outside a step, so a touch is left pending and a prompt rebuild can carry it on.
  void teardownShapes(Collider::Impl& ci) {
    b2Body* host = ci.body ? ci.body->body : ci.staticBody;
    if (host)
      for (b2Fixture* f : ci.fixtures) host->DestroyFixture(f);
    ci.fixtures.clear();
    if (ci.body) {
      std::erase(ci.body->colliders, &ci);
      Rigidbody::Impl* old = ci.body;
      ci.body = nullptr;
      // The body has lost these fixtures, so its centre and inertia must be computed anew.
      if (old->body && old->owner->isAlive()) applyMass(*old);
    }
    if (ci.staticBody) {
      world.DestroyBody(ci.staticBody);
      ci.staticBody = nullptr;
    }
  }

  void registerCollider(Collider::Impl& ci) {
    if (ci.registered) return;
    ci.world = this;
    ci.registered = true;
    // The id survives disabling and enabling, so the pair key stays the same.
    if (ci.id == 0) ci.id = nextColliderId++;
    colliders.push_back(&ci);
  }
  void unregisterCollider(Collider::Impl& ci) {
    teardownShapes(ci);
    if (!ci.registered) return;
    ci.registered = false;
    std::erase(colliders, &ci);
  }

  // Replaces the collider's fixtures by new ones from its present settings. The settings,
  // placement, stamp and layer noted here are what syncCollider compares with later. An inactive
  // or dead collider just loses its shapes.
  void buildShapes(Collider::Impl& ci) {
    teardownShapes(ci);
    stayHeard = true;
    Collider& c = *ci.owner;
    if (!c.isAlive() || !c.isActiveAndEnabled()) return;
    registerCollider(ci);
    Transform& t = c.transform();
    ci.settings = settingsOf(c);
    ci.placement = placementOf(c);
    ci.stamp = t.changeStamp();
    ci.layer = c.gameObject().layer();
    b2Body* host;
    if (ci.placement.body) {
      Rigidbody::Impl* r = ensureBody(*ci.placement.body);
      if (!r) return;
      ci.body = r;
      // Listed with the body so that destroyBody can find the collider a new host.
      r->colliders.push_back(&ci);
      host = r->body;
    } else {
      b2BodyDef d;
      d.type = b2_staticBody;
      Vec3 p = t.position();
      d.position = {p.x, p.y};
      d.angle = t.rotation() * kDeg2Rad;
      // Each collider without a rigid body has a static body of its own, so that it can be moved
      // alone.
      ci.staticBody = world.CreateBody(&d);
      host = ci.staticBody;
    }
    b2FixtureDef fd;
    fd.density = std::max(0.0f, ci.settings.density);
    fd.friction = std::max(0.0f, ci.settings.material.friction);
    fd.restitution = std::max(0.0f, ci.settings.material.bounciness);
    fd.isSensor = ci.settings.trigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&ci);
    b2Vec2 cc;
    float cr;
    std::vector<Outline> pieces = outlines(ci.settings, ci.placement, &cc, &cr);
    // A positive radius means that the shape is a circle; outlines leaves it 0 for the other kinds
    // and for a circle too small to build.
    if (cr > 0) {
      b2CircleShape s;
      s.m_p = cc;
      s.m_radius = cr;
      fd.shape = &s;
      // CreateFixture copies shape and definition, so both may live on the stack, and fd serves
      // for the next piece.
      ci.fixtures.push_back(host->CreateFixture(&fd));
    }
    for (auto& piece : pieces) {
      b2PolygonShape s;
      if (ci.settings.kind == ShapeKind::Box) {
        // Corners 0, 1, 3 give the half extents and the centre; SetAsBox keeps Box2D's own order.
        Vec2 ex = (piece[1] - piece[0]) * 0.5f, ey = (piece[3] - piece[0]) * 0.5f;
        Vec2 c = piece[0] + ex + ey;
        s.SetAsBox(ex.length(), ey.length(), toB2(c), ci.placement.relAngle * kDeg2Rad);
      } else {
        // A piece must have no more corners than this array holds.
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        for (Vec2 p : piece) v[n++] = toB2(p);
        s.Set(v, n);
      }
      fd.shape = &s;
      ci.fixtures.push_back(host->CreateFixture(&fd));
    }
    // Adding fixtures with a density made Box2D recompute the mass, so the component's own is set
    // again.
    if (ci.body) applyMass(*ci.body);
  }

  // Brings one collider up to date before a step at the least cost: nothing, a moved static body,
  // or a full rebuild. The placement is computed only when the transform's stamp changed.
  void syncCollider(Collider::Impl& ci) {
    Collider& c = *ci.owner;
    Transform& t = c.transform();
    bool moved = t.changeStamp() != ci.stamp;
    bool rebuild = !sameSettings(c, ci.settings);
    if (!rebuild && moved) {
      Placement pl = placementOf(c);
      // A collider carried along by its body keeps its relative pose and needs no rebuild.
      rebuild = !(pl == ci.placement);
    }
    if (rebuild) {
      buildShapes(ci);
      return;
    }
    if (moved) {
      ci.stamp = t.changeStamp();
      if (ci.staticBody) {
        Vec3 p = t.position();
        ci.staticBody->SetTransform({p.x, p.y}, t.rotation() * kDeg2Rad);
        wakeTouching(ci.staticBody);
      }
    }
    int layer = c.gameObject().layer();
    if (layer != ci.layer) {
      // ShouldCollide reads this copy when Box2D asks again after Refilter.
      ci.layer = layer;
      for (b2Fixture* f : ci.fixtures) f->Refilter();
    }
  }

  // Every collider at or below `root` takes the nearest body again (a body was added there).
  void adoptBelow(Rigidbody& rb) {
    // Rebuilds only the colliders whose nearest body has changed. With a further body in between,
    // a collider keeps that one. Unregistered ones are built when they are enabled.
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>()) {
      Collider::Impl& ci = *c->impl();
      if (!ci.registered) continue;
      Rigidbody* now = c->getComponentInParent<Rigidbody>();
      Rigidbody* was = ci.body ? ci.body->owner : nullptr;
      if (now != was) buildShapes(ci);
    }
  }

  // ---- joints ----
  static std::vector<float> signatureOf(const Joint& j) {
    std::vector<float> s{j.anchor.x, j.anchor.y, float(j.autoConfigureConnectedAnchor), float(j.enableCollision)};
    if (!j.autoConfigureConnectedAnchor) s.insert(s.end(), {j.connectedAnchor.x, j.connectedAnchor.y});
    if (auto* sl = dynamic_cast<const SliderJoint*>(&j)) s.push_back(sl->angle);
    if (auto* f = dynamic_cast<const FixedJoint*>(&j)) s.insert(s.end(), {f->frequency, f->dampingRatio});
    if (auto* d = dynamic_cast<const DistanceJoint*>(&j)) {
      s.insert(s.end(), {float(d->autoConfigureDistance), float(d->maxDistanceOnly)});
      if (!d->autoConfigureDistance) s.push_back(d->distance);
    }
    return s;
  }

  void destroyJoint(Joint::Impl& ji) {
    if (ji.joint) {
      b2Joint* j = ji.joint;
      ji.joint = nullptr;
      world.DestroyJoint(j);
    }
  }

  void registerJoint(Joint::Impl& ji) {
    if (ji.registered) return;
    ji.world = this;
    ji.registered = true;
    joints.push_back(&ji);
  }
  void unregisterJoint(Joint::Impl& ji) {
    destroyJoint(ji);
    ji.dirty = true;
    if (!ji.registered) return;
    ji.registered = false;
    std::erase(joints, &ji);
  }

  // The body frame of a transform: position and rotation, no scale.
  static Vec2 toBodyLocal(const Transform& t, Vec2 world) {
    // For a body at (1, 1) turned 90 degrees, the world point (1, 3) becomes (2, 0), whatever the
    // object's scale.
    return (world - t.position().xy()).rotated(-t.rotation());
  }

  // Makes the Box2D joint from the component. The old joint goes first; then dirty is cleared and
  // the refs emptied, so that each early return leaves a consistent state without a joint. Missing
  // bodies are created on the way by ensureBody.
  void buildJoint(Joint::Impl& ji) {
    destroyJoint(ji);
    ji.dirty = false;
    Joint& j = *ji.owner;
    ji.signature = signatureOf(j);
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
    // The ground body's frame is the world's, so a world anchor needs no conversion there.
    b2Body* bc = rc ? rc->body : ground;
    const Transform& to = own->transform();
    Vec2 worldA = to.transformPoint(j.anchor);
    Vec2 worldB;
    auto* dist = dynamic_cast<DistanceJoint*>(&j);
    if (j.autoConfigureConnectedAnchor) {
      // The automatic anchor is the point of the own anchor, so the bodies are joined where they
      // stand; a distance joint measures to the connected body's origin, as its length would be 0
      // otherwise.
      worldB = (dist && conn) ? conn->transform().position().xy() : worldA;
      j.connectedAnchor = conn ? conn->transform().inverseTransformPoint(worldB) : worldB;
    } else {
      worldB = conn ? conn->transform().transformPoint(j.connectedAnchor) : j.connectedAnchor;
    }
    Vec2 localOwn = toBodyLocal(to, worldA);
    Vec2 localConn = conn ? toBodyLocal(conn->transform(), worldB) : worldB;
    float angOwn = to.rotation() * kDeg2Rad;
    float angConn = conn ? conn->transform().rotation() * kDeg2Rad : 0.0f;

    b2Joint* made = nullptr;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
      b2RevoluteJointDef d;
      d.bodyA = bo;
      d.bodyB = bc;
      d.localAnchorA = toB2(localOwn);
      d.localAnchorB = toB2(localConn);
      // Makes the joint's angle 0 in the pose of building; the limits count from there.
      d.referenceAngle = angConn - angOwn;
      d.enableLimit = h->useLimits;
      // Box2D requires lower no greater than upper, and the component's limits may come either way
      // round.
      d.lowerAngle = std::min(h->limits.min, h->limits.max) * kDeg2Rad;
      d.upperAngle = std::max(h->limits.min, h->limits.max) * kDeg2Rad;
      d.enableMotor = h->useMotor;
      d.motorSpeed = h->motor.motorSpeed * kDeg2Rad;
      d.maxMotorTorque = std::max(0.0f, h->motor.maxMotorTorque);
      d.collideConnected = j.enableCollision;
      // Lets SayGoodbye find the component's state.
      d.userData.pointer = reinterpret_cast<uintptr_t>(&ji);
      made = world.CreateJoint(&d);
    } else if (auto* s = dynamic_cast<SliderJoint*>(&j)) {
      b2PrismaticJointDef d;
      // The bodies are swapped against the other kinds: the connected one carries the axis, so a
      // positive translation moves the own body along it.
      d.bodyA = bc;
      d.bodyB = bo;
      d.localAnchorA = toB2(localConn);
      d.localAnchorB = toB2(localOwn);
      // The axis is found in the world from the own body's rotation plus the angle, 30 and 15
      // giving 45 degrees, then turned into the connected body's frame, where Box2D wants it.
      Vec2 axis = Vec2{1, 0}.rotated(to.rotation() + s->angle);
      d.localAxisA = toB2(conn ? axis.rotated(-conn->transform().rotation()) : axis);
      d.localAxisA.Normalize();
      d.referenceAngle = angOwn - angConn;
      d.enableLimit = s->useLimits;
      d.lowerTranslation = std::min(s->limits.min, s->limits.max);
      d.upperTranslation = std::max(s->limits.min, s->limits.max);
      d.enableMotor = s->useMotor;
      d.motorSpeed = s->motor.motorSpeed;
      d.maxMotorForce = std::max(0.0f, s->motor.maxMotorTorque);
      d.collideConnected = j.enableCollision;
      d.userData.pointer = reinterpret_cast<uintptr_t>(&ji);
      made = world.CreateJoint(&d);
    } else if (auto* f = dynamic_cast<FixedJoint*>(&j)) {
      b2WeldJointDef d;
      d.bodyA = bo;
      d.bodyB = bc;
      d.localAnchorA = toB2(localOwn);
      d.localAnchorB = toB2(localConn);
      d.referenceAngle = angConn - angOwn;
      // Left at zero, the stiffness makes a rigid weld.
      if (f->frequency > 0) b2AngularStiffness(d.stiffness, d.damping, f->frequency, f->dampingRatio, bo, bc);
      d.collideConnected = j.enableCollision;
      d.userData.pointer = reinterpret_cast<uintptr_t>(&ji);
      made = world.CreateJoint(&d);
    } else if (dist) {
      b2DistanceJointDef d;
      d.bodyA = bo;
      d.bodyB = bc;
      d.localAnchorA = toB2(localOwn);
      d.localAnchorB = toB2(localConn);
      if (dist->autoConfigureDistance) dist->distance = Vec2::distance(worldA, worldB);
      // Keeps the length above zero when the anchors coincide.
      float len = std::max(dist->distance, b2_linearSlop);
      d.length = len;
      // Between a minimum of 0 and this maximum the bodies move freely, as on a rope.
      d.minLength = dist->maxDistanceOnly ? 0.0f : len;
      d.maxLength = len;
      d.collideConnected = j.enableCollision;
      d.userData.pointer = reinterpret_cast<uintptr_t>(&ji);
      made = world.CreateJoint(&d);
    }
    ji.joint = made;
    ji.signature = signatureOf(j);
  }

  // Run for each standing joint before a step, so motor and limit fields written without a setter
  // also take effect. Kinds without motor or limits have nothing to push.
  void pushJointSettings(Joint::Impl& ji) {
    Joint& j = *ji.owner;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
      auto* r = static_cast<b2RevoluteJoint*>(ji.joint);
      r->EnableMotor(h->useMotor);
      r->SetMotorSpeed(h->motor.motorSpeed * kDeg2Rad);
      r->SetMaxMotorTorque(std::max(0.0f, h->motor.maxMotorTorque));
      r->EnableLimit(h->useLimits);
      float lo = std::min(h->limits.min, h->limits.max) * kDeg2Rad;
      float hi = std::max(h->limits.min, h->limits.max) * kDeg2Rad;
      if (lo != r->GetLowerLimit() || hi != r->GetUpperLimit()) r->SetLimits(lo, hi);
    } else if (auto* s = dynamic_cast<SliderJoint*>(&j)) {
      auto* p = static_cast<b2PrismaticJoint*>(ji.joint);
      p->EnableMotor(s->useMotor);
      p->SetMotorSpeed(s->motor.motorSpeed);
      p->SetMaxMotorForce(std::max(0.0f, s->motor.maxMotorTorque));
      p->EnableLimit(s->useLimits);
      float lo = std::min(s->limits.min, s->limits.max), hi = std::max(s->limits.min, s->limits.max);
      if (lo != p->GetLowerLimit() || hi != p->GetUpperLimit()) p->SetLimits(lo, hi);
    }
  }

  // Tells whether the Box2D joint still matches the component, cheapest tests first. With no joint
  // standing, only dirty or a differing connected body asks for another try.
  bool jointNeedsBuild(Joint::Impl& ji) {
    if (ji.dirty) return true;
    Joint& j = *ji.owner;
    if (ji.broken) return false;
    if (j.connectedBody.get() != ji.connBody.get()) return true;
    if (!ji.joint) return false;
    Rigidbody* own = ji.ownBody.get();
    Rigidbody* conn = ji.connBody.get();
    if (!own || (ji.connBody.token() && !conn)) return true;
    if (own->impl()->scaleVersion != ji.ownScaleVersion) return true;
    if (conn && conn->impl()->scaleVersion != ji.connScaleVersion) return true;
    return signatureOf(j) != ji.signature;
  }

  void ensureJoint(Joint::Impl& ji) {
    if (!ji.registered || ji.broken) return;
    if (jointNeedsBuild(ji)) buildJoint(ji);
  }

  // ---- the step ----
  void purgeDead() {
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

  // Carries changes made by code into Box2D. Bodies come first, then colliders, then joints: joint
  // anchors are computed from transforms, so the bodies must already stand where those say.
  void syncBefore() {
    purgeDead();
    if (matrixVersion != matrixTable().version) {
      matrixVersion = matrixTable().version;
      for (auto* c : colliders)
        for (b2Fixture* f : c->fixtures) f->Refilter();
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
      Rigidbody::Impl& r = *bodies[i];
      // A disabled body is left alone; onEnable places it again.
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

  // Runs when the solver is done and the world is unlocked again, so joints can be destroyed here.
  // dt must be above 0, which PhysicsWorld::step checks.
  void afterStep(float dt) {
    float invDt = 1.0f / dt;
    // Shapes that went away between steps and did not come back: their touch has ended.
    std::vector<uint64_t> ends;
    ends.swap(pendingEnds);
    for (uint64_t key : ends) {
      auto it = pairIndex.find(key);
      // A touch that was taken up again and then ended for good within the step has freed its pair
      // already.
      if (it == pairIndex.end()) continue;
      Pair& p = pairs[it->second];
      if (!p.pendingEnd || !p.contacts.empty()) continue;
      Collider* a = p.a.get();
      Collider* b = p.b.get();
      if (a && b && hears(a->impl(), b->impl(), EventKind::Exit, p.trigger))
        pushEvent(EventKind::Exit, p.trigger, p, nullptr, nullptr);
      freePair(key);
    }
    // The walk over the pairs is skipped while the last one found no listener for stays and the
    // scene's components are unchanged.
    if (stayHeard || scene.componentsVersion() != censusVersion) {
      censusVersion = scene.componentsVersion();
      stayHeard = false;
      for (Pair& p : pairs) {
        if (!p.used || p.contacts.empty()) continue;
        Collider::Impl* lo = p.a.getUnchecked()->impl();
        Collider::Impl* hi = p.b.getUnchecked()->impl();
        if (!hears(lo, hi, EventKind::Stay, p.trigger)) continue;
        // Set even when this pair's stay is held back, so the next step looks again.
        stayHeard = true;
        if (p.beganStep != stepNo) pushEvent(EventKind::Stay, p.trigger, p, lo, &p.contacts);
      }
    }
    for (size_t i = 0; i < joints.size(); ++i) {
      Joint::Impl& ji = *joints[i];
      ji.lastInvDt = invDt;
      if (!ji.joint || ji.owner->breakForce <= 0) continue;
      float f = ji.joint->GetReactionForce(invDt).Length();
      if (f > ji.owner->breakForce) {
        // The component stays until deliver has told its handlers; only the Box2D joint goes now.
        destroyJoint(ji);
        ji.broken = true;
        breaks.push_back({Ref<Joint>(ji.owner), f});
      }
    }
  }

  // Objects destroyed by an earlier handler stay readable until the frame ends, so the other side
  // still hears of the event; only recipients that are gone or inactive are skipped. The
  // recipients are the handlers among the components of the collider's object and of its body's
  // object (copied to `list`: handlers may add components); `col` is reused from event to event.
  void deliverSide(const Event& e, bool sideA, const std::vector<std::pair<Vec2, Vec2>>& pts,
                   std::vector<Collider::Impl::Listener>& list, Collision& col) {
    Collider* us = sideA ? e.a : e.b;
    Collider* them = sideA ? e.b : e.a;
    Rigidbody* ourBody = sideA ? e.ra : e.rb;
    Rigidbody* theirBody = sideA ? e.rb : e.ra;
    if (!us || !them) return;
    const uint32_t hook = hookFor(e.kind, e.trigger);
    const auto& heard = listenersOf(*us->impl(), ourBody ? &ourBody->gameObject() : nullptr);
    list.clear();
    for (const auto& l : heard)
      if (l.hooks & hook) list.push_back(l);
    if (list.empty()) return;
    if (!e.trigger) {
      col.collider = them;
      col.otherCollider = us;
      col.rigidbody = theirBody;
      col.gameObject = theirBody ? &theirBody->gameObject() : &them->gameObject();
      col.contacts.clear();
      for (uint32_t i = e.firstPoint; i < e.firstPoint + e.pointCount; ++i) {
        const auto& [pt, n] = pts[i];
        // n runs from a to b, so both sides receive a normal pointing from the other collider
        // toward their own.
        col.contacts.push_back({pt, sideA ? -n : n, us, them});
      }
      // Stored as b minus a: either side reads the other's velocity relative to its own.
      col.relativeVelocity = sideA ? e.relVel : -e.relVel;
    }
    Collider& other = *them;
    for (const auto& l : list) {
      Component* c = l.component;
      if (!c->isAlive() || !c->hasAwoken() || !c->gameObject().activeInHierarchy()) continue;
      switch (e.kind) {
        case EventKind::Enter:
          if (e.trigger) guardedCall(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
          else guardedCall(*c, "onCollisionEnter", [&] { c->onCollisionEnter(col); });
          break;
        case EventKind::Stay:
          if (e.trigger) guardedCall(*c, "onTriggerStay", [&] { c->onTriggerStay(other); });
          else guardedCall(*c, "onCollisionStay", [&] { c->onCollisionStay(col); });
          break;
        case EventKind::Exit:
          if (e.trigger) guardedCall(*c, "onTriggerExit", [&] { c->onTriggerExit(other); });
          else guardedCall(*c, "onCollisionExit", [&] { c->onCollisionExit(col); });
          break;
      }
    }
  }

  void deliver() {
    // Handlers may make events of their own (for the next step): deliver from the spare buffers
    // and hand their capacity back afterwards.
    std::vector<Event> evs;
    evs.swap(events);
    events.swap(spareEvents);
    std::vector<std::pair<Vec2, Vec2>> points;
    points.swap(eventPoints);
    eventPoints.swap(sparePoints);
    std::vector<Break> brs;
    brs.swap(breaks);
    if (!evs.empty()) {
      std::vector<Collider::Impl::Listener> list;
      Collision col;
      for (const Event& e : evs) {
        deliverSide(e, true, points, list, col);
        deliverSide(e, false, points, list, col);
      }
    }
    evs.clear();
    points.clear();
    // Only the capacity is wanted back; the larger buffer is kept.
    if (spareEvents.capacity() < evs.capacity()) spareEvents.swap(evs);
    if (sparePoints.capacity() < points.capacity()) sparePoints.swap(points);
    for (const Break& b : brs) {
      Joint* j = b.joint.get();
      if (!j) continue;
      std::vector<Ref<Component>> list;
      for (auto& comp : j->gameObject().components())
        if (comp->hooks() & hooks::JointBreak) list.emplace_back(comp.get());
      for (auto& r : list) {
        Component* c = r.get();
        if (!c || !c->hasAwoken() || !c->gameObject().activeInHierarchy()) continue;
        guardedCall(*c, "onJointBreak", [&] { c->onJointBreak(b.force); });
      }
      if (b.joint) scene.destroy(b.joint.get());
    }
  }

  // Copies the solved poses to the transforms, parents before children, because moving a parent
  // carries its children along and each child must then be set to its own pose.
  void writeBack() {
    if (orderDirty) {
      writeOrder = bodies;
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
      // A resting body is skipped, but one below another body is not: its parent's write may just
      // have moved its transform.
      if (!r->hasBodyAncestor && p == r->lastPos && a == r->lastAngle) continue;
      r->lastPos = p;
      r->lastAngle = a;
      t.setWorldPoseFromPhysics({p.x, p.y}, a * kRad2Deg);
    }
  }

  // One whole step. stepNo goes up first, so touches begun inside carry this step's number.
  // Handlers run after the solver, when Box2D allows bodies to be made and destroyed, and before
  // writeBack, so a transform they move wins over the solved pose; until then transforms still
  // show the pose before the step.
  void step(float dt) {
    syncBefore();
    ++stepNo;
    inStep = true;
    world.Step(dt, kVelocityIterations, kPositionIterations);
    inStep = false;
    afterStep(dt);
    deliver();
    writeBack();
  }
};

// ---------------------------------------------------------------------------------------------
// Rigidbody

namespace {
PhysicsWorld::Impl& worldOf(const Component& c) { return c.scene().service<PhysicsWorld>().impl(); }
}  // namespace

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>(this)) {}
Rigidbody::~Rigidbody() {
  if (impl_->world && impl_->body) impl_->world->destroyBody(*impl_);
}

void Rigidbody::awake() {}

void Rigidbody::onEnable() {
  auto& w = worldOf(*this);
  Impl* r = w.ensureBody(*this);
  if (!r) return;
  // The body may be left over from an earlier disable. syncBefore passed over it meanwhile, so it
  // is enabled and then placed at the transform.
  if (!r->body->IsEnabled()) {
    r->body->SetEnabled(true);
    w.teleport(*r);
  }
  // Colliders at or below this object that had a static body or a higher one now belong to this
  // body.
  w.adoptBelow(*this);
}

void Rigidbody::onDisable() {
  // The body stays, with its velocity and fixtures, but takes no part in the world until onEnable.
  if (impl_->body) impl_->body->SetEnabled(false);
}

void Rigidbody::onDestroy() {
  if (impl_->world) impl_->world->destroyBody(*impl_);
}

namespace {
// Makes the body on demand, so setters and forces work before the component is enabled; null once
// it is dead and has none.
b2Body* bodyOf(const Rigidbody& rb) {
  Rigidbody::Impl* r = rb.impl();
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
    // Box2D wakes a body by itself only for a non-zero velocity.
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  } else {
    impl_->pendingVelocity = v;
  }
}
float Rigidbody::angularVelocity() const {
  b2Body* b = bodyOf(*this);
  // pendingAngular is kept in radians like Box2D's own, so one conversion serves both.
  return (b ? b->GetAngularVelocity() : impl_->pendingAngular) * kRad2Deg;
}
void Rigidbody::setAngularVelocity(float d) {
  if (b2Body* b = bodyOf(*this)) {
    b->SetAngularVelocity(d * kDeg2Rad);
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
  } else {
    impl_->pendingAngular = d * kDeg2Rad;
  }
}
void Rigidbody::setMass(float m) {
  mass = m;
  if (bodyOf(*this)) impl_->world->applyMass(*impl_);
}
void Rigidbody::setGravityScale(float g) {
  gravityScale = g;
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

// Reads the body, not the transform: in an event handler it already gives the solved pose, which
// writeBack has yet to copy.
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

// A force adds up in Box2D and acts over the next step; an impulse changes the velocity at once.
void Rigidbody::addForce(Vec2 f, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  if (mode == ForceMode::Force) b->ApplyForceToCenter(toB2(f), true);
  else b->ApplyLinearImpulseToCenter(toB2(f), true);
}
void Rigidbody::addRelativeForce(Vec2 local, ForceMode mode) {
  b2Body* b = bodyOf(*this);
  if (!b) return;
  // Turns the vector with the body: at 90 degrees, local (1, 0) pushes along (0, 1).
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
  return b ? fromB2(b->GetLinearVelocityFromWorldPoint(toB2(p))) : Vec2{};
}

// Moves the transform and at once the body, so ray casts before the next step find it in the new
// place; a disabled body catches up in onEnable.
void Rigidbody::moveTo(Vec2 pos, float degrees) {
  Transform& t = transform();
  t.setPosition(Vec3(pos, t.position().z));
  t.setRotation(degrees);
  b2Body* b = bodyOf(*this);
  if (b && b->IsEnabled()) impl_->world->teleport(*impl_);
}
void Rigidbody::wakeUp() {
  if (b2Body* b = bodyOf(*this)) b->SetAwake(true);
}
bool Rigidbody::isAwake() const {
  // Unlike the other queries this doesn't create a body.
  b2Body* b = impl_->body;
  return b && b->IsAwake();
}

// ---------------------------------------------------------------------------------------------
// Colliders

Collider::Collider() : impl_(std::make_unique<Impl>(this)) {}
Collider::~Collider() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}

void Collider::awake() {}
void Collider::onEnable() { worldOf(*this).buildShapes(*impl_); }
void Collider::onDisable() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}
void Collider::onDestroy() {
  if (impl_->world) impl_->world->unregisterCollider(*impl_);
}

// An inactive collider only keeps its new fields; onEnable builds from them.
void Collider::rebuild() {
  if (isAlive() && isActiveAndEnabled()) worldOf(*this).buildShapes(*impl_);
}
bool Collider::isBuilt() const { return !impl_->fixtures.empty(); }

void Collider::setTrigger(bool t) {
  isTrigger = t;
  rebuild();
}
void Collider::setOffset(Vec2 o) {
  offset = o;
  rebuild();
}
void Collider::setMaterial(const PhysicsMaterial& m) {
  material = m;
  hasMaterial = true;
  rebuild();
}
void Collider::clearMaterial() {
  material = PhysicsMaterial{};
  hasMaterial = false;
  rebuild();
}

Rigidbody* Collider::attachedRigidbody() const {
  // The body it is built on comes first; a collider not built yet falls back to the nearest one at
  // or above its object.
  if (impl_->body && impl_->body->owner->isAlive()) return impl_->body->owner;
  return getComponentInParent<Rigidbody>();
}

namespace {
// The collider's outline in its object's local (unscaled) space; circles give centre and radius.
Outline localOutline(const Collider& c, Vec2* centre, float* radius) {
  *radius = 0;
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    Vec2 h = b->size * 0.5f;
    Vec2 o = c.offset;
    return {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  }
  if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
    *centre = c.offset;
    *radius = std::fabs(ci->radius);
    return {};
  }
  if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
    Outline o;
    for (Vec2 v : p->points) o.push_back(v + c.offset);
    return o;
  }
  return {};
}
}  // namespace

// Answers from the component's fields and transform rather than from fixtures, so edits count
// before the shape is rebuilt.
bool Collider::overlapPoint(Vec2 w) const {
  if (!isActiveAndEnabled()) return false;
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec2 centre;
  float r;
  Outline o = localOutline(*this, &centre, &r);
  if (r > 0) {
    float wr = r * std::max(std::fabs(s.x), std::fabs(s.y));
    return wr >= kMinExtent && Vec2::distance(t.transformPoint(centre), w) <= wr;
  }
  // A scale near zero cannot be inverted, and fewer than three corners enclose nothing.
  if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || o.size() < 3) return false;
  return physics_detail::pointInOutline(o, t.inverseTransformPoint(w));
}

std::pair<Vec2, Vec2> Collider::bounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec2 centre;
  float r;
  Outline o = localOutline(*this, &centre, &r);
  if (r > 0) {
    Vec2 c = t.transformPoint(centre);
    float wr = r * std::max(std::fabs(s.x), std::fabs(s.y));
    return {c - Vec2{wr, wr}, c + Vec2{wr, wr}};
  }
  if (o.empty()) {
    Vec2 p = t.position().xy();
    return {p, p};
  }
  Vec2 lo = t.transformPoint(o[0]), hi = lo;
  // Corners are transformed before taking extremes, so a unit square turned 45 degrees has bounds
  // about 1.41 wide.
  for (Vec2 v : o) {
    Vec2 w = t.transformPoint(v);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  return {lo, hi};
}

void BoxCollider::setSize(Vec2 s) {
  size = s;
  rebuild();
}
void CircleCollider::setRadius(float r) {
  radius = r;
  rebuild();
}
void PolygonCollider::setPoints(std::vector<Vec2> p) {
  points = std::move(p);
  rebuild();
}

// ---------------------------------------------------------------------------------------------
// Joints

Joint::Joint() : impl_(std::make_unique<Impl>(this)) {}
Joint::~Joint() {
  if (impl_->world) impl_->world->unregisterJoint(*impl_);
}

void Joint::awake() {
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

namespace {
// Rebuilds the joint first if a field that shapes it changed, so getters read an up-to-date one;
// null while none can be made.
b2Joint* jointOf(const Joint& j) {
  Joint::Impl* ji = j.impl();
  if (ji->world) ji->world->ensureJoint(*ji);
  return ji->joint;
}
// Motor and limit settings take effect at once when the joint exists.
void refresh(const Joint& j) {
  if (jointOf(j)) j.impl()->world->pushJointSettings(*j.impl());
}
}  // namespace

void Joint::setConnectedBody(Rigidbody* b) {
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
  refresh(*this);
}
void HingeJoint::setUseMotor(bool u) {
  useMotor = u;
  refresh(*this);
}
void HingeJoint::setLimits(const JointLimits& l) {
  limits = l;
  refresh(*this);
}
void HingeJoint::setUseLimits(bool u) {
  useLimits = u;
  refresh(*this);
}

float SliderJoint::jointTranslation() const {
  b2Joint* j = jointOf(*this);
  return j ? static_cast<b2PrismaticJoint*>(j)->GetJointTranslation() : 0.0f;
}
float SliderJoint::jointSpeed() const {
  b2Joint* j = jointOf(*this);
  return j ? static_cast<b2PrismaticJoint*>(j)->GetJointSpeed() : 0.0f;
}
void SliderJoint::setLimits(const JointLimits& l) {
  limits = l;
  refresh(*this);
}
void SliderJoint::setUseLimits(bool u) {
  useLimits = u;
  refresh(*this);
}
void SliderJoint::setMotor(const JointMotor& m) {
  motor = m;
  refresh(*this);
}
void SliderJoint::setUseMotor(bool u) {
  useMotor = u;
  refresh(*this);
}

// ---------------------------------------------------------------------------------------------
// World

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
  // Setting the same gravity must not wake the sleepers below.
  if (g == gravity()) return;
  impl_->world.SetGravity(toB2(g));
  // Sleeping bodies ignore gravity, so they would stay put under the new one.
  for (b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

namespace {
struct RayCollector : b2RayCastCallback {
  uint32_t mask;
  bool hitTriggers;
  bool all;
  struct Hit {
    b2Fixture* f;
    float fraction;
  };
  std::vector<Hit> hits;
  // Box2D reads the result as an order: -1 ignores this fixture, 1 goes on along the full ray, and
  // a fraction cuts the ray there, so that only nearer hits follow.
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
    auto* ci = reinterpret_cast<Collider::Impl*>(f->GetUserData().pointer);
    if (!ci || !ci->owner->isAlive()) return -1;
    if (f->IsSensor() && !hitTriggers) return -1;
    int layer = ci->owner->gameObject().layer();
    // The range is tested before the shift, which is undefined for 32 or more.
    if (layer < 0 || layer >= 32 || !(mask & (1u << layer))) return -1;
    hits.push_back({f, fraction});
    return all ? 1.0f : fraction;
  }
};

// The exact hit on one fixture, cast again over a short ray so huge ray lengths lose no precision.
bool refine(b2Fixture* f, Vec2 origin, Vec2 dir, float roughDistance, RaycastHit& out) {
  b2RayCastInput in;
  in.p1 = toB2(origin);
  // One unit longer than the rough distance, so that a little rounding does not put the surface
  // past the end. A rough distance of 4 gives a ray of 5, and a fraction of 0.8 is then a distance
  // of 4.
  in.p2 = toB2(origin + dir * (roughDistance + 1.0f));
  in.maxFraction = 1;
  float len = roughDistance + 1.0f;
  bool found = false;
  float best = 2;
  for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
    b2RayCastOutput o;
    if (f->RayCast(&o, in, child) && o.fraction < best) {
      best = o.fraction;
      out.normal = fromB2(o.normal);
      found = true;
    }
  }
  if (!found) return false;
  out.distance = best * len;
  out.point = origin + dir * out.distance;
  return true;
}

std::vector<RaycastHit> castRay(PhysicsWorld::Impl& w, Vec2 origin, Vec2 direction, float distance, uint32_t mask,
                                bool hitTriggers, bool all) {
  std::vector<RaycastHit> out;
  Vec2 dir = direction.normalized();
  // Written so that a distance that is not a number is refused too.
  if (dir == Vec2{} || !(distance > 0)) return out;
  RayCollector rc;
  rc.mask = mask;
  rc.hitTriggers = hitTriggers;
  rc.all = all;
  w.world.RayCast(&rc, toB2(origin), toB2(origin + dir * distance));
  struct Found {
    RaycastHit hit;
    uint32_t id;
  };
  std::vector<Found> found;
  for (auto& h : rc.hits) {
    auto* ci = reinterpret_cast<Collider::Impl*>(h.f->GetUserData().pointer);
    RaycastHit hit;
    hit.collider = ci->owner;
    float rough = h.fraction * distance;
    if (!refine(h.f, origin, dir, rough, hit)) {
      hit.distance = rough;
      hit.point = origin + dir * rough;
    }
    // The finer cast reaches beyond the requested length.
    if (hit.distance > distance) continue;
    // One hit per collider (the nearest of its pieces).
    auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.id == ci->id; });
    if (same == found.end()) found.push_back({hit, ci->id});
    else if (hit.distance < same->hit.distance) same->hit = hit;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Equal distances are ordered by collider id, so the result does not depend on the order in
    // which Box2D reports.
    return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance : a.id < b.id;
  });
  // Box2D reports in no order of distance, so farther hits may have come before the nearest.
  if (!all && found.size() > 1) found.resize(1);
  for (auto& f : found) out.push_back(f.hit);
  return out;
}

struct OverlapQuery : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    return true;
  }
};
}  // namespace

RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask, bool hitTriggers) {
  auto hits = castRay(*impl_, origin, direction, distance, layerMask, hitTriggers, false);
  return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                                                 bool hitTriggers) {
  return castRay(*impl_, origin, direction, distance, layerMask, hitTriggers, true);
}

std::vector<Collider*> PhysicsWorld::overlapCircle(Vec2 centre, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  OverlapQuery q;
  b2AABB box;
  box.lowerBound = toB2(centre - Vec2{radius, radius});
  box.upperBound = toB2(centre + Vec2{radius, radius});
  // This finds candidates by their bounding boxes; b2TestOverlap below settles each against the
  // true circle.
  impl_->world.QueryAABB(&q, box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at(toB2(centre), b2Rot(0));
  std::vector<std::pair<uint32_t, Collider*>> hits;
  for (b2Fixture* f : q.found) {
    auto* ci = reinterpret_cast<Collider::Impl*>(f->GetUserData().pointer);
    if (!ci || !ci->owner->isAlive()) continue;
    int layer = ci->owner->gameObject().layer();
    if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) continue;
    // Another piece of this collider has hit already.
    if (std::any_of(hits.begin(), hits.end(), [&](auto& h) { return h.first == ci->id; })) continue;
    bool touch = false;
    for (int child = 0; child < f->GetShape()->GetChildCount() && !touch; ++child)
      touch = b2TestOverlap(&circle, 0, f->GetShape(), child, at, f->GetBody()->GetTransform());
    if (touch) hits.emplace_back(ci->id, ci->owner);
  }
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

void PhysicsWorld::step(float dt) {
  // Also refuses a dt that is not a number; afterStep divides by it.
  if (!(dt > 0)) return;
  stepLength_ = dt;
  impl_->step(dt);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->stepNo; }

// Shapes are given in world coordinates, with those of disabled bodies left out.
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
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto& m = matrixTable();
  // Both rows change, so the order of the layers doesn't matter: (3, 5, false) clears bit 5 of row
  // 3 and bit 3 of row 5.
  if (collide) {
    m.rows[a] |= 1u << b;
    m.rows[b] |= 1u << a;
  } else {
    m.rows[a] &= ~(1u << b);
    m.rows[b] &= ~(1u << a);
  }
  ++m.version;
}
bool CollisionMatrix::collides(int a, int b) {
  // Layers outside the table are treated as colliding.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (matrixTable().rows[a] >> b) & 1u;
}
void CollisionMatrix::reset() {
  auto& m = matrixTable();
  std::fill(std::begin(m.rows), std::end(m.rows), ~0u);
  ++m.version;
}

void physicsFrame(Scene* scene) {
  float scale = Time::timeScale();
  if (!scene || !(scale > 0)) return;
  PhysicsWorld* w = PhysicsWorld::of(scene);
  if (!w) return;
  // A fast time scale is split so that no step exceeds one frame's length: 2.5 gives 3 steps of
  // 2.5 / 3 frames, 0.5 gives one step of half a frame.
  int n = scale <= 1 ? 1 : int(std::ceil(scale));
  float dt = Time::kFrameSeconds * scale / float(n);
  for (int i = 0; i < n; ++i) w->step(dt);
}

}  // namespace fw

// ---------------------------------------------------------------------------------------------
// Reflection (kept in this file: it is the one the frame hook pulls into every program)

FW_DEFINE_RECORD(fw::PhysicsMaterial, PhysicsMaterial) {
  t.field("friction", &fw::PhysicsMaterial::friction);
  t.field("bounciness", &fw::PhysicsMaterial::bounciness);
}
// Hinge and slider share this record: the speed is degrees per second for a hinge and distance per
// second for a slider, which takes maxMotorTorque as a force.
FW_DEFINE_RECORD(fw::JointMotor, JointMotor) {
  t.field("motorSpeed", &fw::JointMotor::motorSpeed);
  t.field("maxMotorTorque", &fw::JointMotor::maxMotorTorque);
}
FW_DEFINE_RECORD(fw::JointLimits, JointLimits) {
  t.field("min", &fw::JointLimits::min);
  t.field("max", &fw::JointLimits::max);
}

namespace fw {

// A field written without its setter still counts: applySettings finds the difference before the
// next step of an enabled body.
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
FW_REGISTER(Collider, Component) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("offset", &Collider::offset);
  t.field("hasMaterial", &Collider::hasMaterial);
  t.field("material", &Collider::material);
  t.field("density", &Collider::density);
}
FW_REGISTER(BoxCollider, Collider) { t.field("size", &BoxCollider::size); }
FW_REGISTER(CircleCollider, Collider) { t.field("radius", &CircleCollider::radius); }
FW_REGISTER(PolygonCollider, Collider) { t.field("points", &PolygonCollider::points); }
// breakForce is read after each step, so it needs no rebuild; the other fields are watched by
// jointNeedsBuild.
FW_REGISTER(Joint, Component) {
  t.field("connectedBody", &Joint::connectedBody);
  t.field("anchor", &Joint::anchor);
  t.field("connectedAnchor", &Joint::connectedAnchor);
  t.field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
  t.field("enableCollision", &Joint::enableCollision);
  t.field("breakForce", &Joint::breakForce);
}
FW_REGISTER(HingeJoint, Joint) {
  t.field("useMotor", &HingeJoint::useMotor);
  t.field("motor", &HingeJoint::motor);
  t.field("useLimits", &HingeJoint::useLimits);
  t.field("limits", &HingeJoint::limits);
}
FW_REGISTER(SliderJoint, Joint) {
  t.field("angle", &SliderJoint::angle);
  t.field("useLimits", &SliderJoint::useLimits);
  t.field("limits", &SliderJoint::limits);
  t.field("useMotor", &SliderJoint::useMotor);
  t.field("motor", &SliderJoint::motor);
}
FW_REGISTER(FixedJoint, Joint) {
  t.field("frequency", &FixedJoint::frequency);
  t.field("dampingRatio", &FixedJoint::dampingRatio);
}
FW_REGISTER(DistanceJoint, Joint) {
  t.field("distance", &DistanceJoint::distance);
  t.field("autoConfigureDistance", &DistanceJoint::autoConfigureDistance);
  t.field("maxDistanceOnly", &DistanceJoint::maxDistanceOnly);
}

}  // namespace fw
