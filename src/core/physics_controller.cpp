/*
 * Turns a level's gravity and adjusts the speed of the registered bodies at each turn. A turn
 * stores the new vector through setG(), then gives its unit direction to impulseAll(), which damps
 * velocities as changeGMode asks. Normally the physics world applies the vector; in radius mode
 * world gravity is zero and update() pushes the bodies instead. GraviObject and PhysDestructor
 * enter bodies and stop callbacks through the level's start callback, and stopFull() works through
 * both lists.
 */
#include "core/physics_controller.h"

#include <cmath>
#include <exception>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {
float signOf(float v) { return v < 0 ? -1.0f : 1.0f; }  // sign(0) = +1
}  // namespace

void PhysicsController::awake() { ensureSetUp(); }

// The flag makes later calls return at once; running the body again would end in setG(bottom) and
// undo a turn already made. The side vectors are computed here, so a later change of gForce does
// not reach them.
void PhysicsController::ensureSetUp() {
  if (setUp_) return;
  setUp_ = true;
  sqGRad = graviPersRadius * graviPersRadius;
  if (useGraviPersRadius) scene().service<fw::PhysicsWorld>().setGravity({0, 0});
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

// The vector is stored in both modes, but in radius mode it stays out of the physics world,
// because update() reads it from here.
void PhysicsController::setG(fw::Vec2 way) {
  gravity = way;
  if (!useGraviPersRadius) scene().service<fw::PhysicsWorld>().setGravity(way);
}

// Negative y turns gravity up and positive y down, opposite to the vectors themselves: with gForce
// 9.8, (0, -1) selects top = (0, 9.8).
void PhysicsController::changeGravity(int x, int y) {
  ensureSetUp();
  fw::Vec2 side, dir;
  if (x < 0) {
    side = left, dir = leftImpulse;
  } else if (x > 0) {
    side = right, dir = rightImpulse;
  } else if (y < 0) {
    side = top, dir = topImpulse;
  } else if (y > 0) {
    side = bottom, dir = bottomImpulse;
  } else {
    setG({0, 0});
    impulseAll({0, 0});
    return;
  }
  // Asking again for the current side must not damp the bodies a second time.
  if (gravity == side) return;
  setG(side);
  impulseAll(dir);
}

// Only the direction of `way` counts: (3, 4) becomes (0.6, 0.8), and with gForce 9.8 gravity is
// (5.88, 7.84). There is no equality test, so every call damps the bodies again.
void PhysicsController::setGravityWay(fw::Vec2 way) {
  fw::Vec2 n = way.normalized();
  setG(n * gForce);
  impulseAll(n);
}

// Compares squared distances, z included, which avoids a square root. The edge is outside: with
// radius 5, an offset of (3, 4, 0) gives 25, which is not below 25.
bool PhysicsController::near(const fw::Rigidbody& body) const {
  if (!gravicapa) return false;
  fw::Vec3 d = body.transform().position() - gravicapa->transform().position();
  return d.x * d.x + d.y * d.y + d.z * d.z < sqGRad;
}

// With velocityScale 0.25, a body moving at (4, -6) and a turn to the right, StopAllVelocity gives
// (1, -1.5) and SmartStopVelocity gives (4, -1.5). In radius mode the same body keeps (4, -6), as
// sideways speed is left alone there.
void PhysicsController::impulseAll(fw::Vec2 i) {
  if (changeGMode == ChangeGMode::NaturalGravitation) return;
  for (auto& [id, ref] : bodies) {
    fw::Rigidbody* b = ref.get();
    if (!b) continue;
    if (useGraviPersRadius && !near(*b)) continue;
    fw::Vec2 v = b->velocity();
    if (changeGMode == ChangeGMode::StopAllVelocity) {
      v *= velocityScale;
    } else if (!useGraviPersRadius) {
      // Keeps speed along the new gravity; damps sideways speed and speed against it.
      if (std::fabs(i.x) < 0.001f || signOf(i.x * v.x) < 0) v.x *= velocityScale;
      if (std::fabs(i.y) < 0.001f || signOf(i.y * v.y) < 0) v.y *= velocityScale;
    } else {
      // Around the hero only speed against the pull is damped.
      if (std::fabs(i.x) > 0.001f && signOf(v.x) != signOf(i.x)) v.x *= velocityScale;
      if (std::fabs(i.y) > 0.001f && signOf(v.y) != signOf(i.y)) v.y *= velocityScale;
    }
    b->setVelocity(v);
  }
}

void PhysicsController::activateGRadius(fw::GameObject* center, float radius) {
  // This must run before the flag is set: setG() still writes to the physics world then, which is
  // what zeroes the global gravity.
  changeGravity(0, 0);
  stopAll();
  useGraviPersRadius = true;
  sqGRad = radius * radius;
  graviPersRadius = radius;
  gravicapa.reset(center);
}

void PhysicsController::update() {
  if (!useGraviPersRadius || !gravicapa) return;
  float h = 20 * fw::Time::deltaTime();
  if (h == 0) return;
  for (auto& [id, ref] : bodies) {
    fw::Rigidbody* b = ref.get();
    if (!b) continue;
    // After a turn `gravity` already has length gForce. With gForce 9.8 and a 0.02 s frame, h is
    // 0.4: the center gets a force of about 38.4, bodies near it about 12.3, and the rest 3.92
    // straight down.
    if (&b->gameObject() == gravicapa.get()) b->addForce(gravity * (h * gForce));
    else if (near(*b)) b->addForce(gravity * (h * std::sqrt(gForce)));
    else b->addForce(fw::Vec2{0, -1} * (h * gForce));
  }
}

// Ids count up from 1 and are not reused, so a GraviObject that still has id 0 matches no entry.
int PhysicsController::registerGraviObject(fw::Rigidbody* body) {
  ++lastBodyId;
  bodies[lastBodyId] = fw::Ref<fw::Rigidbody>(body);
  return lastBodyId;
}

void PhysicsController::unregisterGraviObject(int id) { bodies.erase(id); }

void PhysicsController::withAllBodies(const BodyFun& fun) {
  if (!fun) return;
  // A copy: the action may register or drop bodies (a list, not another map, for a walk each frame).
  std::vector<fw::Ref<fw::Rigidbody>> snapshot;
  snapshot.reserve(bodies.size());
  for (auto& [id, ref] : bodies) snapshot.push_back(ref);
  for (auto& ref : snapshot)
    if (fw::Rigidbody* b = ref.get()) fun(b);
}

void PhysicsController::stopAll() {
  for (auto& [id, ref] : bodies)
    if (fw::Rigidbody* b = ref.get()) b->setVelocity({0, 0});
}

void PhysicsController::stopFull() {
  _active = false;
  // Walking by index and reading size() each time stays valid if a callback adds to the list.
  for (size_t k = 0; k < destrs.size(); ++k) {
    PhysDestructor* d = destrs[k].get();
    if (!d || !d->callback) continue;
    // Moving the callback out and clearing it before the call means a nested or second stopFull()
    // cannot run it again.
    PhysDestructor::Callback cb = std::move(d->callback);
    d->callback = nullptr;
    try {
      cb();
    } catch (const std::exception& e) {
      // One failing destructor must not keep the others from running.
      fw::Log::line(std::string("physics stop: a destructor callback failed: ") + e.what());
    }
  }
  auto snapshot = bodies;
  for (auto& [id, ref] : snapshot) {
    fw::Rigidbody* b = ref.get();
    if (!b) continue;
    try {
      b->setVelocity({0, 0});
      b->setAngularVelocity(0);
      b->setKinematic(true);
    } catch (const std::exception& e) {
      fw::Log::line("physics stop: body " + b->gameObject().name() + " could not be frozen: " + e.what());
    }
  }
}

// Uses setG() alone, so velocities are kept, unlike a turn made by changeGravity().
void PhysicsController::reset() { setG(bottom); }

// A single push against world gravity: (0, -9.8) gives the torso a force of (0, 980).
void PhysicsController::slowBoostOn() {
  PlayerDoll* doll = LevelSession::of(scene()).heroDoll();
  if (!doll) return;
  if (fw::Rigidbody* torso = doll->getMainRigidbody())
    torso->addForce(scene().service<fw::PhysicsWorld>().gravity() * -100.0f);
}

// ---- GraviObject ---------------------------------------------------------------------------

void GraviObject::awake() {
  if (!getComponent<fw::Rigidbody>()) return;
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    fw::Rigidbody* rb = getComponent<fw::Rigidbody>();
    // The body is looked up again because it may have gone between awake() and the level's start.
    if (!rb) return;
    control.reset(lm.getComponent<PhysicsController>());
    if (control) id = control->registerGraviObject(rb);
  });
}

void GraviObject::onDestroy() {
  if (control) control->unregisterGraviObject(id);
}

// ---- PhysDestructor ------------------------------------------------------------------------

void PhysDestructor::awake() {
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    if (auto* pc = lm.getComponent<PhysicsController>()) pc->destrs.emplace_back(this);
  });
}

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
  t.field("_active", &PhysicsController::_active);
  t.field("gravity", &PhysicsController::gravity);
  t.message("reset", &PhysicsController::reset);
  t.message("slowBoostOn", &PhysicsController::slowBoostOn);
  t.message("slowBoostOff", &PhysicsController::slowBoostOff);
  t.message("stopAll", &PhysicsController::stopAll);
  t.message("stopFull", &PhysicsController::stopFull);
}
FW_REGISTER(GraviObject, fw::Component) { t.field("id", &GraviObject::id); }
FW_REGISTER(PhysDestructor, fw::Component) {}
