/*
 * Slides a trigger along x at a fixed height and decides the fate of whatever enters it. awake()
 * takes the speed from the main camera and records y and z; the level manager and physics arrive
 * later, through the session's start callback, and update() stays idle until then.
 * onTriggerEnter() sorts the hero from loose bodies, and only the latter are destroyed here.
 */
#include "objects/moving_wall.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "core/screen_utils.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

MovingWall* MovingWall::instance = nullptr;

FW_REGISTER(MovingWall, fw::Component) {
  t.field("bangTemplate", &MovingWall::bangTemplate);
  t.field("speed", &MovingWall::speed);
  t.field("man", &MovingWall::man);
  t.field("phys", &MovingWall::phys);
  t.field("y", &MovingWall::y);
  t.field("z", &MovingWall::z);
}

void MovingWall::awake() {
  instance = this;
  if (fw::Camera* cam = fw::Camera::main(scene()))
    if (auto* mc = cam->gameObject().getComponent<MovingCamera>()) speed = mc->speed;
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) {
    man = &lm;
    phys = lm.physics();
  });
  fw::Vec3 p = transform().position();
  y = p.y;
  z = p.z;
}

void MovingWall::onDestroy() {
  // Another wall may have taken the slot in its own awake(); clearing it unconditionally would
  // lose that one.
  if (instance == this) instance = nullptr;
}

void MovingWall::update() {
  if (!man || man->isGameEnded()) return;
  // The win flow sets winCalled a second after the hero reaches the exit; the wall stops at once.
  if (LevelSession::of(scene()).outcome() != LevelSession::Outcome::Playing) return;
  if (phys && !phys->isActive()) return;
  fw::Vec3 p = transform().position();
  // Writing back the stored y and z undoes any drift off the line.
  transform().setPosition(fw::Vec3(p.x + speed * fw::Time::deltaTime(), y, z));
}

void MovingWall::onTriggerEnter(fw::Collider& other) {
  LevelSession& level = LevelSession::of(scene());
  fw::Rigidbody* rb = other.attachedRigidbody();
  fw::GameObject* victim = &other.owner();
  // This test must come first: the hero's parts would otherwise fall through to the destroy below.
  if (level.isHero(&other.gameObject()) || level.isHero(victim)) {
    // Nothing of the hero is smashed: the fail flow bursts him.
    if (man && !man->isGameEnded()) man->ballDamage();
    return;
  }
  if (!rb || rb->isKinematic || !victim->isAlive()) return;
  if (bangTemplate) {
    fw::Vec3 at = victim->transform().position();
    if (fw::GameObject* bang = scene().instantiate(bangTemplate, at, 0)) scene().destroy(bang, kBangLife);
  }
  scene().destroy(victim);
}

}  // namespace fallwise
