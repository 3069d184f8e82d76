#include "core/physics_controller.h"

#include "core/level_manager.h"

namespace fallwise {

void PhysicsController::ensureSetUp() {
  if (setUp_) return;
  setUp_ = true;
  sqGRad = graviPersRadius * graviPersRadius;
  top = {0, gForce};
  bottom = {0, -gForce};
  left = {-gForce, 0};
  right = {gForce, 0};
  topImpulse = {0, 1};
  bottomImpulse = {0, -1};
  leftImpulse = {-1, 0};
  rightImpulse = {1, 0};
  setG(bottom);
}

void PhysicsController::awake() { ensureSetUp(); }
void PhysicsController::update() {}
void PhysicsController::changeGravity(int, int) {}
void PhysicsController::setGravityWay(fw::Vec2) {}
void PhysicsController::setG(fw::Vec2 way) { gravity = way; }
void PhysicsController::impulseAll(fw::Vec2) {}
void PhysicsController::activateGRadius(fw::GameObject*, float) {}
int PhysicsController::registerGraviObject(fw::Rigidbody* body) {
  bodies[++lastBodyId] = fw::Ref<fw::Rigidbody>(body);
  return lastBodyId;
}
void PhysicsController::unregisterGraviObject(int id) { bodies.erase(id); }
void PhysicsController::withAllBodies(const BodyFun&) {}
void PhysicsController::stopAll() {}
void PhysicsController::stopFull() { _active = false; }
void PhysicsController::reset() { setG(bottom); }
void PhysicsController::slowBoostOn() {}
bool PhysicsController::near(const fw::Rigidbody&) const { return false; }

void GraviObject::awake() {}
void GraviObject::onDestroy() {}
fw::Task GraviObject::enter() { co_return; }

void PhysDestructor::awake() {}
fw::Task PhysDestructor::join() { co_return; }

}  // namespace fallwise

using fallwise::GraviObject;
using fallwise::PhysDestructor;
using fallwise::PhysicsController;
FW_REGISTER(PhysicsController, fw::Component) {
  t.field("use360gravity", &PhysicsController::use360gravity);
  t.field("changeGMode", &PhysicsController::changeGMode);
  t.field("gForce", &PhysicsController::gForce);
  t.field("velocityScale", &PhysicsController::velocityScale);
  t.field("useGraviPersRadius", &PhysicsController::useGraviPersRadius);
  t.field("graviPersRadius", &PhysicsController::graviPersRadius);
  t.field("gravicapa", &PhysicsController::gravicapa);
  t.message("reset", &PhysicsController::reset);
  t.message("slowBoostOn", &PhysicsController::slowBoostOn);
  t.message("slowBoostOff", &PhysicsController::slowBoostOff);
}
FW_REGISTER(GraviObject, fw::Component) {}
FW_REGISTER(PhysDestructor, fw::Component) {}
