#pragma once
// 2D rigid-body physics as components, on Box2D (no Box2D type appears here).
//
// Units are metres, degrees and degrees per second. A collider belongs to the rigid body on its
// own object or, failing that, on its nearest ancestor; with none it is static and follows its
// transform. Shapes are the collider's size times the object's world scale, rebuilt when that
// scale changes; a negative scale mirrors them. Moving a transform from code teleports the
// bodies at and below it before the next step (velocities kept); after the step, body poses are
// written back to their transforms.
//
// Forces are added for one step (`addForce` in a frame tick acts on the next step); velocities
// set by code replace the body's. Events are delivered after the step to every component of the
// collider's object and of its body's object; handlers may destroy, create, move and re-joint
// freely.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fw {

class Rigidbody;
class Collider;
class PhysicsWorld;
struct JointBuild;  // engine side (physics_internal.h)

enum class ForceMode { Force, Impulse };

// Friction and bounciness; a collider with none uses the engine's defaults (0.4, 0), which are
// also the values of a default-made material.
struct PhysicsMaterial {
  float friction = 0.4f;
  float bounciness = 0.0f;
};

struct ContactPoint {
  Vec2 point;
  Vec2 normal;  // unit, from the other collider toward this one's
  Collider* collider = nullptr;       // ours
  Collider* otherCollider = nullptr;  // theirs
};

// What a contact event tells each side.
struct Collision {
  Collider* collider = nullptr;       // the other collider
  Collider* otherCollider = nullptr;  // this side's collider
  Rigidbody* rigidbody = nullptr;     // the other body, if any
  GameObject* gameObject = nullptr;   // the object owning the other body, else the other collider's
  std::vector<ContactPoint> contacts;
  // Other minus ours, at the first contact point. On enter it is the approach velocity the bodies
  // had when the contact began (before the solver pushed them apart).
  Vec2 relativeVelocity;
};

class Rigidbody : public Component {
  FW_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Settings (scene files).
  float mass = 1;            // kg; shapes' densities are scaled to give this mass
  float gravityScale = 1;
  float linearDamping = 0;   // "drag"
  float angularDamping = 0.05f;
  bool isKinematic = false;
  bool freezeRotation = false;
  bool bullet = false;       // continuous collision for fast bodies

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second, counter-clockwise positive
  void setAngularVelocity(float degPerSec);
  void setMass(float m);
  void setGravityScale(float g);
  void setKinematic(bool k);
  void setFreezeRotation(bool f);
  void setDamping(float linear, float angular);

  Vec2 position() const;  // world position of the body's origin (its object's position)
  float rotation() const;  // degrees
  Vec2 worldCenterOfMass() const;

  void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec2 localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(float torque, ForceMode mode = ForceMode::Force);  // N·m, counter-clockwise
  Vec2 velocityAtPoint(Vec2 worldPoint) const;

  // Moves the body and its transform at once (teleport), keeping velocities.
  void moveTo(Vec2 pos, float degrees);
  void wakeUp();
  bool isAwake() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// Base of the shapes (abstract). Settings are read again before every step, so code may also set
// the fields directly; the setters apply at once.
class Collider : public Component {
  FW_COMPONENT(Collider)
 public:
  Collider();
  ~Collider() override = 0;

  bool isTrigger = false;
  Vec2 offset{};             // in the object's local (scaled) space
  bool hasMaterial = false;  // informational: set by setMaterial, cleared by clearMaterial
  PhysicsMaterial material;  // the default-made one is the engine's default
  float density = 1;         // relative; the body's mass is shared out by density

  void setTrigger(bool t);
  void setOffset(Vec2 o);
  void setMaterial(const PhysicsMaterial& m);
  void clearMaterial();
  // The body this collider belongs to (own object's, else the nearest ancestor's), or null.
  Rigidbody* attachedRigidbody() const;
  // The object this collider stands for in contacts: its body's object, else its own.
  GameObject& owner() const;
  bool overlapPoint(Vec2 worldPoint) const;
  // World-space bounds of the built shape (min, max).
  std::pair<Vec2, Vec2> bounds() const;
  // Rebuilds the shape at once (it is also rebuilt before the next step when settings changed).
  void rebuild();
  // Whether Box2D shapes exist for it now (false while inactive or scaled to nothing).
  bool isBuilt() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 protected:
  std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
  FW_COMPONENT(BoxCollider)
 public:
  Vec2 size{1, 1};
  void setSize(Vec2 s);
};

class CircleCollider : public Collider {
  FW_COMPONENT(CircleCollider)
 public:
  float radius = 0.5f;
  void setRadius(float r);
};

// Simple polygon, in either winding; concave outlines and those of more than 8 points are split
// into convex pieces.
class PolygonCollider : public Collider {
  FW_COMPONENT(PolygonCollider)
 public:
  std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  void setPoints(std::vector<Vec2> p);
};

struct JointLimits {
  float min = 0;
  float max = 0;
};
struct JointMotor {
  float motorSpeed = 0;      // hinge: degrees per second; slider: metres per second
  float maxMotorTorque = 0;  // hinge: N·m; slider: N
};

// The settings of a joint whose change makes it again, as a short list of numbers (a kind adds
// its own with push_back). Compared before every use of the joint, so it lives on no heap.
class JointSignature {
 public:
  void push_back(float v) {
    if (n_ < kInline) inline_[n_] = v;
    else more_.push_back(v);
    ++n_;
  }
  void clear() {
    n_ = 0;
    more_.clear();
  }
  int size() const { return n_; }
  // Value for value (so a NaN setting always reads as changed).
  bool operator==(const JointSignature& o) const {
    if (n_ != o.n_) return false;
    for (int i = 0; i < n_ && i < kInline; ++i)
      if (!(inline_[i] == o.inline_[i])) return false;
    for (size_t i = 0; i < more_.size(); ++i)
      if (!(more_[i] == o.more_[i])) return false;
    return true;
  }

 private:
  static constexpr int kInline = 12;
  float inline_[kInline] = {};
  int n_ = 0;
  std::vector<float> more_;
};

// Base of the joints. A joint ties the body on its own object to `connectedBody` (or to the
// world when none). `anchor` is in the own body's local space; the connected anchor is computed
// from the current poses when the joint is made (unless autoConfigureConnectedAnchor is false).
//
// A joint needs a rigid body on its own object (one is added when missing). The Box2D joint is
// component are used. When the joint breaks it reports onJointBreak(breakForce) to the
// components of its object and is then destroyed. A connected body that was set and has since
// been destroyed leaves the joint without effect (it does not fall back to the world).
//
// A joint kind is a class of its own (one file each in platform/physics) that makes and drives
// its Box2D joint through the hooks below; the world never needs to know the kinds.
class Joint : public Component {
  FW_COMPONENT(Joint)
 public:
  Joint();
  ~Joint() override = 0;

  Ref<Rigidbody> connectedBody;
  Vec2 anchor{};           // own object's local (scaled) space
  Vec2 connectedAnchor{};  // connected object's local space, or world space without one
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;
  float breakForce = 0;  // newtons; 0 means unbreakable

  void setConnectedBody(Rigidbody* b);
  void setBreakForce(float f);
  // Reaction force of the last step, newtons.
  Vec2 reactionForce() const;
  float reactionTorque() const;
  bool isBroken() const;
  // Remakes the Box2D joint after settings changed from code.
  void rebuild();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

  // Engine hooks of the kinds. Settings of the kind whose change makes the joint again:
  virtual void addSignature(JointSignature& /*settings*/) const {}
  // Whether an automatic connected anchor is the connected body's origin (else the own anchor).
  virtual bool connectsAtBodyOrigin() const { return false; }
  // Makes the Box2D joint from the bodies and anchors in `b`.
  virtual void makeJoint(JointBuild& b) = 0;
  // Pushes motor and limit settings to the made joint (b.joint), before each step.
  virtual void driveJoint(JointBuild& /*b*/) {}

 protected:
  std::unique_ptr<Impl> impl_;
};

// Revolute joint. The joint angle is (connected − own) in degrees; a positive motor speed raises
// it, turning the own body clockwise against the connected one.
class HingeJoint : public Joint {
  FW_COMPONENT(HingeJoint)
 public:
  bool useMotor = false;
  JointMotor motor;
  bool useLimits = false;
  JointLimits limits;

  float jointAngle() const;
  float jointSpeed() const;  // degrees per second
  void setMotor(const JointMotor& m);
  // The motor and whether it runs, given to the joint at once.
  void setMotor(const JointMotor& m, bool use);
  void setUseMotor(bool u);
  void setLimits(const JointLimits& l);
  void setUseLimits(bool u);

  void makeJoint(JointBuild& b) override;
  void driveJoint(JointBuild& b) override;
};

// Prismatic joint along `angle` (degrees, in the own body's space). The translation is the own
// anchor's displacement from the connected anchor along that axis.
class SliderJoint : public Joint {
  FW_COMPONENT(SliderJoint)
 public:
  float angle = 0;
  bool useLimits = false;
  JointLimits limits;  // metres
  bool useMotor = false;
  JointMotor motor;

  float jointTranslation() const;
  float jointSpeed() const;  // metres per second
  void setLimits(const JointLimits& l);
  void setUseLimits(bool u);
  void setMotor(const JointMotor& m);
  void setUseMotor(bool u);

  void addSignature(JointSignature& settings) const override;
  void makeJoint(JointBuild& b) override;
  void driveJoint(JointBuild& b) override;
};

// Welds the two bodies in their current relative pose.
class FixedJoint : public Joint {
  FW_COMPONENT(FixedJoint)
 public:
  float frequency = 0;  // 0: rigid
  float dampingRatio = 0;

  void addSignature(JointSignature& settings) const override;
  void makeJoint(JointBuild& b) override;
};

// Keeps the anchors at `distance` (rope when maxDistanceOnly).
class DistanceJoint : public Joint {
  FW_COMPONENT(DistanceJoint)
 public:
  float distance = 1;
  bool autoConfigureDistance = true;
  bool maxDistanceOnly = false;

  void addSignature(JointSignature& settings) const override;
  bool connectsAtBodyOrigin() const override { return true; }
  void makeJoint(JointBuild& b) override;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// The physics of one scene (Scene::service<PhysicsWorld>()).
class PhysicsWorld : public SceneService {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  static PhysicsWorld* of(Scene* s);  // null when the scene has none yet
  static PhysicsWorld& current();     // the running scene's (created on demand)

  Vec2 gravity() const;
  // A change wakes every body, so resting bodies follow the new gravity.
  void setGravity(Vec2 g);

  // layerMask: bit per layer (all by default). Triggers are skipped unless hitTriggers.
  RaycastHit raycast(Vec2 origin, Vec2 direction, float distance = 1e6f, uint32_t layerMask = ~0u,
                     bool hitTriggers = false);
  std::vector<RaycastHit> raycastAll(Vec2 origin, Vec2 direction, float distance = 1e6f,
                                     uint32_t layerMask = ~0u, bool hitTriggers = false);
  // The first hit of raycastAll's list whose collider `accept` takes (none: an empty hit), the
  // very same hit, found with the ray cut short a little past the nearest accepted collider.
  RaycastHit raycastFirst(Vec2 origin, Vec2 direction, const std::function<bool(const Collider&)>& accept,
                          float distance = 1e6f, uint32_t layerMask = ~0u, bool hitTriggers = false);
  // Every collider (triggers included) overlapping the circle, in a stable order.
  std::vector<Collider*> overlapCircle(Vec2 centre, float radius, uint32_t layerMask = ~0u);

  // One step of dt seconds: push moved transforms and changed settings to Box2D, step, deliver
  // the events, write body poses back to their transforms.
  void step(float dt);
  uint64_t stepCount() const;
  // Box2D's own time inside its steps, summed over every world of the process (benchmarks).
  static double box2dMilliseconds();
  // Length of the step now running or last run, seconds (1/60 before the first one). Handlers
  // of step events that integrate over time use it.
  float stepLength() const { return stepLength_; }

  // Debug drawing: every built shape in world space.
  struct DebugShape {
    enum Kind { Polygon, Circle } kind;
    std::vector<Vec2> points;  // polygon corners
    Vec2 centre;
    float radius = 0;
    bool trigger = false;
    bool dynamic = false;
    bool awake = false;
  };
  void forEachShape(const std::function<void(const DebugShape&)>& fn) const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  float stepLength_ = 1.0f / 60.0f;
};

// The layer collision matrix, one table for the whole game.
class CollisionMatrix {
 public:
  static void setCollide(int layerA, int layerB, bool collide);
  static bool collides(int layerA, int layerB);
  static void reset();
};

// Engine hook: one step of 1/60 s per frame at time scale 1, none at 0. Other scales step the
// scaled frame time: one step up to scale 1, ceil(scale) equal steps above it.
void physicsFrame(Scene* scene);

}  // namespace fw

FW_ENUM(fw::ForceMode, Force, Impulse)
FW_DECLARE_RECORD(fw::PhysicsMaterial)
FW_DECLARE_RECORD(fw::JointMotor)
FW_DECLARE_RECORD(fw::JointLimits)
