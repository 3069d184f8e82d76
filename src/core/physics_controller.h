#pragma once
// Gravity and the bodies it moves. PhysicsController (one per level, on the level manager's
// object) owns the gravity vector, the table of registered bodies and the velocity damping on a
// turn; in gravity radius mode the global gravity is zero and it pulls the bodies itself.
// GraviObject enters a body in the table; PhysDestructor holds an action run at stopFull().
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/math/vec.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class PhysDestructor;

class PhysicsController : public fw::Component {
  FW_COMPONENT(PhysicsController)
 public:
  enum class ChangeGMode : int32_t { StopAllVelocity = 0, SmartStopVelocity = 1, NaturalGravitation = 2 };
  using BodyFun = std::function<void(fw::Rigidbody*)>;

  // Settings (level scenes).
  bool use360gravity = false;
  ChangeGMode changeGMode = ChangeGMode::SmartStopVelocity;
  float gForce = 9.8f;
  float velocityScale = 0.25f;
  bool useGraviPersRadius = false;
  float graviPersRadius = 0;
  fw::Ref<fw::GameObject> gravicapa;

  // State.
  bool _active = true;
  float sqGRad = 0;
  fw::Vec2 top{}, bottom{}, left{}, right{};
  fw::Vec2 topImpulse{}, bottomImpulse{}, leftImpulse{}, rightImpulse{};
  fw::Vec2 gravity{};
  std::map<int, fw::Ref<fw::Rigidbody>> bodies;  // by id, in id order
  std::vector<fw::Ref<PhysDestructor>> destrs;
  int lastBodyId = 0;

  bool isActive() const { return _active; }
  fw::Vec2 currentG() const { return gravity; }

  // x, y: signs -1, 0, 1; x is tested first. (0, 0) always applies (no equality test).
  void changeGravity(int x, int y);
  void setGravityWay(fw::Vec2 way);
  void setG(fw::Vec2 way);
  void impulseAll(fw::Vec2 force);
  void activateGRadius(fw::GameObject* center, float radius);
  int registerGraviObject(fw::Rigidbody* body);
  void unregisterGraviObject(int id);
  void withAllBodies(const BodyFun& fun);
  void stopAll();
  // Stops everything for good: inactive, every stop callback once, bodies frozen and kinematic.
  void stopFull();
  void reset();
  void slowBoostOn();
  void slowBoostOff() {}

  void awake() override;
  void update() override;
  // Side vectors from gForce; runs once, also when another component needs them first.
  void ensureSetUp();

 private:
  bool near(const fw::Rigidbody& body) const;
  bool setUp_ = false;
};

// Marks a body that gravity turns affect and enters it in the level's controller.
class GraviObject : public fw::Component {
  FW_COMPONENT(GraviObject)
 public:
  fw::Ref<PhysicsController> control;
  int id = 0;
  int graviId() const { return id; }

  void awake() override;
  void onDestroy() override;
};

// An action the controller runs once when the level stops all physics.
class PhysDestructor : public fw::Component {
  FW_COMPONENT(PhysDestructor)
 public:
  using Callback = std::function<void()>;
  Callback callback;

  void awake() override;
};

}  // namespace fallwise

FW_ENUM(fallwise::PhysicsController::ChangeGMode, StopAllVelocity, SmartStopVelocity, NaturalGravitation)
