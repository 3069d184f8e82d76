/*
 * Waits for the level to take in a hero, and if it is this object, turns on the radial pull and
 * hangs the marker on the hero. The pull is centred on the doll's body, or on the hero's root if
 * there is none. Without a level manager or physics controller nothing happens.
 */
#include "hero/hero_gravity_field.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "hero/player_doll.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace fallwise {

void HeroGravityField::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    if (h.player.get() == &gameObject()) activate();
  });
}

void HeroGravityField::activate() {
  LevelSession& level = LevelSession::of(scene());
  LevelManager* lm = level.manager();
  PhysicsController* phys = level.physics();
  if (!lm || !phys) return;
  PlayerDoll* doll = level.heroDoll();
  fw::GameObject& hero = gameObject();
  fw::GameObject* body = doll && doll->body ? doll->body.get() : &hero;
  phys->activateGRadius(body, radius);
  // The marker is optional; the pull is already on by now.
  if (!lm->gRadiusIndicator) return;
  fw::GameObject* marker = scene().instantiate(lm->gRadiusIndicator, fw::Vec3{}, 0, nullptr);
  // Shrunk once more by the hero's scale, as the marker art expects.
  marker->transform().setParent(&hero.transform(), true);
  marker->transform().setLocalPosition({0, 0, 0});
  float sx = hero.transform().localScale().x;
  // Guards the division. A hero of scale 2 halves the marker's local scale on every axis.
  if (sx != 0) {
    fw::Vec3 s = marker->transform().localScale();
    marker->transform().setLocalScale(s * (1.0f / sx));
  }
}

}  // namespace fallwise

using fallwise::HeroGravityField;
FW_REGISTER(HeroGravityField, fw::Component) { t.field("radius", &HeroGravityField::radius); }
