#pragma once
// Engine-internal: the Box2D side of the physics components, shared by the files of
// platform/physics (bodies, colliders, joints and one file per joint kind, events, the world and
// its queries). Nothing outside platform/physics includes this.
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/polygon_pieces.h"

namespace fw {

namespace physics_detail {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kMinExtent = 1e-3f;  // shapes thinner than this are not built (scaled away)

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// The layer collision matrix (world.cpp).
struct MatrixTable {
  uint32_t rows[32];
  uint64_t version = 1;
  MatrixTable() { std::fill(std::begin(rows), std::end(rows), ~0u); }
};
MatrixTable& matrixTable();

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

}  // namespace physics_detail

using physics_detail::fromB2;
using physics_detail::kMinExtent;
using physics_detail::kPositionIterations;
using physics_detail::kVelocityIterations;
using physics_detail::Outline;
using physics_detail::Placement;
using physics_detail::ShapeKind;
using physics_detail::ShapeSettings;
using physics_detail::toB2;

// ---------------------------------------------------------------------------------------------
// Per-component state

struct Rigidbody::Impl {
  explicit Impl(Rigidbody* o) : owner(o) {}
  Rigidbody* owner;
  PhysicsWorld::Impl* world = nullptr;
  b2Body* body = nullptr;
  std::vector<Collider::Impl*> colliders;
  uint64_t stamp = 0;
  Vec3 scale{1, 1, 1};
  uint32_t scaleVersion = 0;
  int depth = 0;
  bool hasBodyAncestor = false;
  b2Vec2 lastPos{0, 0};
  float lastAngle = 0;
  // Settings as last given to Box2D.
  float mass = -1, gravityScale = 1, linearDamping = 0, angularDamping = 0;
  bool kinematic = false, freeze = false, bullet = false;
  Vec2 pendingVelocity;
  float pendingAngular = 0;  // rad/s
};

struct Collider::Impl {
  explicit Impl(Collider* o) : owner(o) {}
  Collider* owner;
  PhysicsWorld::Impl* world = nullptr;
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
  // attachedRigidbody() while no live body holds the collider: the nearest body above, as found
  // against the tree and the scene's components at that time.
  Rigidbody* bodyAbove = nullptr;
  uint64_t bodyAboveEpoch = 0, bodyAboveComponents = 0;
  const GameObject* listenBodyObject = nullptr;
  uint64_t listenVersion[2] = {0, 0};
};

struct Joint::Impl {
  explicit Impl(Joint* o) : owner(o) {}
  Joint* owner;
  PhysicsWorld::Impl* world = nullptr;
  b2Joint* joint = nullptr;
  bool registered = false;
  bool dirty = true;
  bool broken = false;
  Ref<Rigidbody> ownBody, connBody;
  uint32_t ownScaleVersion = 0, connScaleVersion = 0;
  JointSignature signature;
  float lastInvDt = 60;
  // Motor and limit settings as last pushed to the made joint (kinds that keep them skip pushing
  // the same again); cleared whenever the joint is made.
  float driven[6] = {};
  bool drivenValid = false;
  // Whether `v` is what was pushed last; remembers it otherwise (NaN never matches, as in Box2D).
  bool drove(const float (&v)[6]) {
    bool same = drivenValid;
    for (int i = 0; i < 6 && same; ++i) same = v[i] == driven[i];
    if (same) return true;
    std::copy(std::begin(v), std::end(v), std::begin(driven));
    drivenValid = true;
    return false;
  }
};

// What a joint kind is made from and drives (Joint::makeJoint, Joint::driveJoint): the two Box2D
// bodies, the anchors in world space and in each body's frame, and the poses; `joint` is the one
// made (or, when driving, the one to drive).
struct JointBuild {
  JointBuild(b2World& w, Joint::Impl& o) : world(w), owner(o) {}
  b2World& world;
  Joint::Impl& owner;
  b2Body* own = nullptr;
  b2Body* conn = nullptr;         // the connected body's, or the world's ground
  Rigidbody* connected = nullptr;  // null when tied to the world
  Vec2 worldOwn, worldConn;        // the two anchors in world space
  Vec2 localOwn, localConn;        // in the own body's frame, in the connected body's (or world)
  float rotationOwn = 0, rotationConn = 0;  // degrees (the connected one is 0 for the world)
  float angOwn = 0, angConn = 0;            // the same in radians
  b2Joint* joint = nullptr;

  // Makes the joint from a filled-in Box2D definition.
  template <class Def>
  void make(Def& d, bool collideConnected) {
    d.collideConnected = collideConnected;
    d.userData.pointer = reinterpret_cast<uintptr_t>(&owner);
    joint = world.CreateJoint(&d);
  }
};

// The Box2D joint of a joint component, made first when due (joint.cpp).
b2Joint* jointOf(const Joint& j);
// Pushes motor and limit settings at once when the joint exists.
void refreshJoint(const Joint& j);

// ---------------------------------------------------------------------------------------------
// The world

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    b2BodyDef gd;
    ground = world.CreateBody(&gd);
  }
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

  struct Pair {
    uint64_t key = 0;
    Ref<Collider> a, b;  // a has the lower id
    std::vector<b2Contact*> contacts;
    bool used = false;
    bool trigger = false;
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
  bool inStep = false;
  uint64_t stepNo = 0;
  // Stays are looked for only while some touching collider could hear them; any new component or
  // rebuilt shape makes the next step look again.
  bool stayHeard = true;
  uint64_t censusVersion = 0;
  uint64_t deathsSeen = ~uint64_t(0);  // the scene's death count at the last purge
  // Scratch of deliver(), kept from step to step.
  std::vector<Collider::Impl::Listener> deliverList;
  Collision deliverCollision;

  // ---- helpers ----
  static Collider::Impl* colliderOf(b2Fixture* f) {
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
  static const std::vector<Collider::Impl::Listener>& listenersOf(Collider::Impl& ci, const GameObject* bodyObj);

  // The physics hooks handled by anything that hears this collider's events.
  static uint32_t hearing(Collider::Impl* ci);
  static bool hears(Collider::Impl* lo, Collider::Impl* hi, EventKind k, bool trigger);

  Pair& pairFor(Collider::Impl* lo, Collider::Impl* hi, uint64_t key);
  void freePair(uint64_t key);

  // Contact data of the given contacts, oriented from `lo` toward `hi`.
  void snapshot(Event& e, const std::vector<b2Contact*>& list, Collider::Impl* lo);

  static Vec2 centreVelocity(Collider* c);

  void pushEvent(EventKind k, bool trigger, Pair& p, Collider::Impl* lo, const std::vector<b2Contact*>* list);

  // ---- Box2D callbacks: bookkeeping only ----
  void BeginContact(b2Contact* c) override;

  void EndContact(b2Contact* c) override;

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;

  void SayGoodbye(b2Joint* j) override;
  void SayGoodbye(b2Fixture* f) override;

  // ---- bodies ----
  static int depthOf(const Transform& t);
  static bool bodyAbove(const Transform& t);

  void applyMass(Rigidbody::Impl& r);

  void applySettings(Rigidbody::Impl& r);

  static void wakeTouching(b2Body* b);

  Rigidbody::Impl* ensureBody(Rigidbody& rb);

  void destroyBody(Rigidbody::Impl& r);

  void teleport(Rigidbody::Impl& r);

  // ---- colliders ----
  static ShapeSettings settingsOf(const Collider& c);

  // Whether the collider's settings still match what was built (no copies: runs every step).
  static bool sameSettings(const Collider& c, const ShapeSettings& s);

  static Placement placementOf(const Collider& c);

  // Shape corners in the body frame.
  static std::vector<Outline> outlines(const ShapeSettings& s, const Placement& pl, b2Vec2* circleCentre,
                                       float* circleRadius);

  void teardownShapes(Collider::Impl& ci);

  void registerCollider(Collider::Impl& ci);
  void unregisterCollider(Collider::Impl& ci);

  void buildShapes(Collider::Impl& ci);

  void syncCollider(Collider::Impl& ci);

  // Every collider at or below `root` takes the nearest body again (a body was added there).
  void adoptBelow(Rigidbody& rb);

  // ---- joints ----
  static void signatureOf(const Joint& j, JointSignature& out);
  JointSignature signatureScratch;

  void destroyJoint(Joint::Impl& ji);

  void registerJoint(Joint::Impl& ji);
  void unregisterJoint(Joint::Impl& ji);

  // The body frame of a transform: position and rotation, no scale.
  static Vec2 toBodyLocal(const Transform& t, Vec2 world);

  void buildJoint(Joint::Impl& ji);

  void pushJointSettings(Joint::Impl& ji);

  bool jointNeedsBuild(Joint::Impl& ji);

  void ensureJoint(Joint::Impl& ji);

  // ---- the step ----
  void purgeDead();

  void syncBefore();

  void afterStep(float dt);
  void takeEvents();
  void checkBreaks(float invDt);

  // Objects destroyed by an earlier handler stay readable until the frame ends, so the other side
  // still hears of the event; only recipients that are gone or inactive are skipped. The
  // recipients are the handlers among the components of the collider's object and of its body's
  // object (copied to `list`: handlers may add components); `col` is reused from event to event.
  void deliverSide(const Event& e, bool sideA, const std::vector<std::pair<Vec2, Vec2>>& pts,
                   std::vector<Collider::Impl::Listener>& list, Collision& col);

  void deliver();

  void writeBack();

  void step(float dt);
};

inline PhysicsWorld::Impl& worldOf(const Component& c) { return c.scene().service<PhysicsWorld>().impl(); }

}  // namespace fw
