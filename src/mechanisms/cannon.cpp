/*
 * Aims a hinged barrel at the hero's torso and fires bullets along it. Until awake's callback
 * delivers the hero, update does nothing; after that it turns the aiming error into motor speed
 * each frame and calls shoot once aim, reload, level outcome and line of fire all allow it. A shot
 * starts two tasks, one for flash and bullet, one for the reload, with readyToShoot keeping shots
 * apart. CannonBullet then reports a hit on the hero to LevelSession.
 */
#include "mechanisms/cannon.h"

#include <algorithm>
#include <cmath>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace fallwise {

namespace {

constexpr float kDegrees = 57.29577951308232f;

fw::Vec2 flat(fw::Vec3 v) { return {v.x, v.y}; }

// A zero vector stays zero instead of dividing by zero; clearLine relies on this to reject a
// target lying on the muzzle.
fw::Vec2 unit(fw::Vec2 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? v * (1.0f / len) : fw::Vec2{0, 0};
}

fw::Vec2 at(const fw::Ref<fw::GameObject>& go) { return go ? flat(go->transform().position()) : fw::Vec2{0, 0}; }

}  // namespace

FW_REGISTER(Cannon, fw::Component) {
  t.field("reloadTime", &Cannon::reloadTime);
  t.field("bulletSpeed", &Cannon::bulletSpeed);
  t.field("body", &Cannon::body);
  t.field("core", &Cannon::core);
  t.field("fireHead", &Cannon::fireHead);
  t.field("lights", &Cannon::lights);
  t.field("bulletTemplate", &Cannon::bulletTemplate);
  t.field("motor", &Cannon::motor);
  t.field("player", &Cannon::player);
  t.field("doll", &Cannon::doll);
  t.field("readyToShoot", &Cannon::readyToShoot);
  t.field("bodyRigid", &Cannon::bodyRigid);
  t.message("shoot", &Cannon::shoot);
}

void Cannon::awake() {
  if (body) {
    motor.reset(body->getComponent<fw::HingeJoint>());
    bodyRigid.reset(body->getComponent<fw::Rigidbody>());
  }
  if (fireHead) fireHead->setActive(false);
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    doll = h.doll;
    player.reset(doll && doll->body ? doll->body.get() : nullptr);
  });
  if (motor) motor->setUseMotor(true);
}

float Cannon::offAngle(fw::Vec2 barrel, fw::Vec2 toHero, float* turn) {
  fw::Vec2 b = unit(barrel), h = unit(toHero);
  // Rounding can push the dot product slightly past 1, where acos gives NaN. A zero vector gives 0
  // and so 90 degrees, well outside the aim window.
  float dot = std::clamp(b.x * h.x + b.y * h.y, -1.0f, 1.0f);
  float c = b.x * h.y - b.y * h.x;
  if (turn) *turn = c > 0 ? 1.0f : -1.0f;
  return std::acos(dot) * kDegrees;
}

bool Cannon::clearLine(fw::Vec2 muzzle, fw::Vec2 target) const {
  fw::PhysicsWorld* world = fw::PhysicsWorld::of(&scene());
  if (!world || !player || !fireHead) return false;
  fw::Vec2 dir = unit(target - muzzle);
  if (dir.x == 0 && dir.y == 0) return false;
  LevelSession& level = LevelSession::of(scene());
  const fw::RaycastHit hit =
      world->raycastFirst(muzzle + dir, dir, [](const fw::Collider& c) { return !c.isTrigger; }, 1e6f, ~0u, true);
  if (!hit) return false;
  fw::Rigidbody* rb = hit.collider->attachedRigidbody();
  // The collider may sit on a different object from its rigid body, so either one belonging to the
  // hero counts.
  return level.isHero(&hit.collider->gameObject()) || (rb && level.isHero(&rb->gameObject()));
}

void Cannon::update() {
  if (!player || !motor || !core || !fireHead) return;
  if (!bodyRigid || bodyRigid->isKinematic) return;
  fw::Vec2 pivot = at(core);
  float turn = 0;
  const fw::Vec2 muzzle = at(fireHead), target = at(player);  // nothing moves before the ray
  float angle = offAngle(muzzle - pivot, target - pivot, &turn);
  // A positive motor speed turns the barrel clockwise.
  fw::JointMotor m = motor->motor;
  // The speed shrinks with the error, so the barrel slows as it closes in: a hero 30 degrees
  // counter-clockwise gives -60 degrees per second. Straight behind, turn is -1 and the barrel
  // goes clockwise.
  m.motorSpeed = -turn * angle * kTurnRate;
  motor->setMotor(m);
  // The ray goes out only when a shot could follow it.
  if (readyToShoot && angle < kAimWindow && LevelSession::of(scene()).outcome() == LevelSession::Outcome::Playing &&
      clearLine(muzzle, target))
    shoot();
}

void Cannon::shoot() {
  // Checked again here because shoot can also arrive as a message, without the tests in update.
  if (!readyToShoot) return;
  startTask(shootRoutine());
  startTask(recovery());
}

fw::Task Cannon::shootRoutine() {
  if (!bodyRigid || bodyRigid->isKinematic || !fireHead || !core) {
    co_await fw::nextFrame();
    co_return;
  }
  fireHead->setActive(true);
  if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
  fw::Vec2 muzzle = at(fireHead);
  fw::Vec2 v = muzzle - at(core);
  // Needs v at full barrel length, before it is normalised: a muzzle 1 unit from the pivot puts
  // the bullet at 1.3.
  fw::Vec2 spawn = muzzle + v * kSpawnAhead;
  v = unit(v);
  // Turned so that the bullet's local -y points along the barrel.
  float az = std::acos(std::clamp(v.x, -1.0f, 1.0f)) * kDegrees * (v.y >= 0 ? 1.0f : -1.0f) + 90;
  if (bulletTemplate) {
    if (fw::GameObject* b = scene().instantiate(bulletTemplate, fw::Vec3(spawn.x, spawn.y, 0), az)) {
      b->addComponent<CannonBullet>();
      if (auto* rb = b->getComponent<fw::Rigidbody>()) rb->setVelocity(v * bulletSpeed);
    }
  }
  co_await fw::wait(kFlashTime);
  if (fireHead) fireHead->setActive(false);
}

fw::Task Cannon::recovery() {
  readyToShoot = false;
  for (auto& l : lights)
    if (l) l->setActive(false);
  // The three waits run even with fewer lights, so the reload still lasts reloadTime. With 3
  // seconds the lights come on at 1, 2 and 3, and the cannon is ready with the last.
  for (size_t i = 0; i < 3; ++i) {
    co_await fw::wait(reloadTime / 3);
    if (i < lights.size() && lights[i]) lights[i]->setActive(true);
  }
  readyToShoot = true;
}

FW_REGISTER(CannonBullet, fw::Component) {}

void CannonBullet::onCollisionEnter(const fw::Collision& c) {
  LevelSession& level = LevelSession::of(scene());
  bool hero = level.isHero(c.gameObject) || (c.collider && level.isHero(&c.collider->gameObject()));
  if (hero) level.heroKilled();
  scene().destroy(&gameObject());
}

}  // namespace fallwise
