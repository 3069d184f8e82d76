#include "objects/dead_space.h"

#include "core/level_manager.h"
#include "core/physics_controller.h"
#include "objects/hero_link.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fallwise {

namespace {

// The level's hero as far as hazards care: null before it is placed or once it is gone.
const PlayerDoll* liveHero() {
  return LevelManager::instance ? LevelManager::instance->playerDoll.get() : nullptr;
}

// The marker of objects that fail the level in dead space like the hero (a scenery component
// without fields), recognised by its registered name.
bool hasTargetMarker(const fw::GameObject& go) {
  for (auto& c : go.components())
    if (c->isAlive() && c->typeInfo().name == "TargetObject") return true;
  return false;
}

}  // namespace

FW_REGISTER(DeadSpace, fw::Component) { t.field("manager", &DeadSpace::manager); }

void DeadSpace::awake() { LevelManager::AddOnInit(takeManager()); }

fw::Task DeadSpace::takeManager() {
  manager = LevelManager::instance;
  co_return;
}

void DeadSpace::onTriggerEnter(fw::Collider& other) {
  // Before the hero is placed nothing is touched; once placed (even after its death) the
  // hero's debris is swept like any other object.
  if (!manager || !manager->playerDoll.getUnchecked()) return;
  fw::GameObject& go = other.gameObject();
  if (heroOwns(manager->playerDoll.get(), &go) || hasTargetMarker(go)) {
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
  if (heroOwns(liveHero(), &go)) {
    // A hero part is never swallowed, even by a zone that is off.
    if (active) LevelManager::instance->ballDamage();
    return;
  }
  if (destroyNonPlayerObj && go.getComponent<GraviObject>()) scene().destroy(&go);
}

FW_REGISTER(TouchFailObject, fw::Component) {}

void TouchFailObject::onCollisionEnter(const fw::Collision& c) {
  if (!LevelManager::instance) return;
  const PlayerDoll* hero = liveHero();
  bool touched = heroOwns(hero, c.gameObject) ||
                 (c.collider && heroOwns(hero, &c.collider->gameObject()));
  if (touched) LevelManager::instance->ballDamage();
}

}  // namespace fallwise
