#include "objects/dead_space.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "effects/scenery.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fallwise {

namespace {

// The level's live hero owns go (its root or a body part).
bool heroPart(const fw::GameObject* go) { return go && LevelSession::of(go->scene()).isHero(go); }

// The marker of objects that fail the level in dead space like the hero (a scenery component
// without fields).
bool hasTargetMarker(const fw::GameObject& go) { return go.getComponent<TargetObject>() != nullptr; }

}  // namespace

FW_REGISTER(DeadSpace, fw::Component) { t.field("manager", &DeadSpace::manager); }

void DeadSpace::awake() {
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) { manager = &lm; });
}

void DeadSpace::onTriggerEnter(fw::Collider& other) {
  // Before the hero is placed nothing is touched; once placed (even after its death) the
  // hero's debris is swept like any other object.
  if (!manager || !manager->playerDoll.getUnchecked()) return;
  fw::GameObject& go = other.gameObject();
  if (heroPart(&go) || hasTargetMarker(go)) {
    manager->ballDamage();
    return;
  }
  scene().destroy(&go);
}

FW_REGISTER(DamageZone, fw::Component) {
  t.field("destroyNonPlayerObj", &DamageZone::destroyNonPlayerObj);
  t.field("active", &DamageZone::active);
  t.message("setZoneActive", &DamageZone::setZoneActive);
  t.message("setZoneInactive", &DamageZone::setZoneInactive);
}

void DamageZone::setZoneActive() {
  active = true;
  gameObject().setActive(true);
}

void DamageZone::setZoneInactive() {
  active = false;
  gameObject().setActive(false);
}

void DamageZone::onTriggerEnter(fw::Collider& other) {
  fw::GameObject& go = other.gameObject();
  if (heroPart(&go)) {
    // A hero part is never swallowed, even by a zone that is off.
    if (active) LevelSession::of(scene()).heroKilled();
    return;
  }
  if (destroyNonPlayerObj && go.getComponent<GraviObject>()) scene().destroy(&go);
}

FW_REGISTER(TouchFailObject, fw::Component) {}

void TouchFailObject::onCollisionEnter(const fw::Collision& c) {
  bool touched = heroPart(c.gameObject) ||
                 (c.collider && heroPart(&c.collider->gameObject()));
  if (touched) LevelSession::of(scene()).heroKilled();
}

}  // namespace fallwise
