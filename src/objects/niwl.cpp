/*
 * Slows bodies inside a trigger by taking a fraction of their velocity at each physics step. The
 * hero's doll and main body are cached once the session reports the hero ready.
 */
#include "objects/niwl.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"

namespace fallwise {

FW_REGISTER(Niwl, fw::Component) {
  t.field("grabPlayer", &Niwl::grabPlayer);
  t.field("grabObjects", &Niwl::grabObjects);
  t.field("friction", &Niwl::friction);
}

void Niwl::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    doll = h.doll;
    ballRigid.reset(doll ? doll->getMainRigidbody() : nullptr);
  });
}

void Niwl::onTriggerStay(fw::Collider& other) {
  fw::Rigidbody* rb = other.attachedRigidbody();
  if (!rb || friction == 0) return;
  fw::PhysicsWorld* world = fw::PhysicsWorld::of(&scene());
  float dt = world ? world->stepLength() : 1.0f / 60.0f;
  if (grabPlayer && ballRigid && rb == ballRigid.get()) {
    // With friction 3 and a step of 0.02, 6% is removed: a speed of 10 becomes 9.4.
    rb->setVelocity(braked(rb->velocity(), friction, dt));
    return;
  }
  fw::GameObject& go = other.gameObject();
  // Checks both the collider's object and its body's object, so hero parts are not braked as loose
  // objects.
  if (doll && (doll->isComponent(&go) || doll->isComponent(&rb->gameObject()))) return;
  if (grabObjects && go.getComponent<GraviObject>()) rb->setVelocity(braked(rb->velocity(), friction, dt));
}

}  // namespace fallwise
