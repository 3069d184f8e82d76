/*
 * Pulls a bomb toward the hero's root with a force added in update, and damages the hero when one
 * of its parts touches the bomb. The hero-ready callback fills the references; until player is
 * set, update does nothing. The light follows the bomb and is destroyed with it.
 */
#include "objects/magnet_bomb.h"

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

FW_REGISTER(MagnetBomb, fw::Component) {
  t.field("magnitForce", &MagnetBomb::magnitForce);
  t.field("attractLaw", &MagnetBomb::attractLaw);
  t.field("lightObj", &MagnetBomb::lightObj);
  t.field("lightZ", &MagnetBomb::lightZ);
  t.field("player", &MagnetBomb::player);
}

void MagnetBomb::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    player = h.player;
    doll = h.doll;
    ballRigid.reset(doll ? doll->getMainRigidbody() : nullptr);
    selfRigid.reset(getComponent<fw::Rigidbody>());
  });
  setLight(true);
}

fw::Vec2 MagnetBomb::pull(AttractLaw law, float k, fw::Vec3 r, float heroMass, float bombMass) {
  float len2 = r.x * r.x + r.y * r.y + r.z * r.z;
  // Written as a negation so that NaN also gives zero force.
  if (!(len2 > 0)) return {0, 0};
  fw::Vec2 flat{r.x, r.y};
  // Constant strength at any distance: offset (3, 4, 0) with k = 10 gives (6, 8).
  if (law == AttractLaw::Linear) return flat * (k / std::sqrt(len2));
  // Falls off as 1 / distance, because flat is not normalised: the same offset and k with masses 1
  // and 2 give (2.4, 3.2), of size 20 / 5 = 4.
  return flat * (k * heroMass * bombMass / len2);
}

void MagnetBomb::update() {
  if (!player) return;
  fw::Vec3 p = transform().position();
  if (lightObj) lightObj->transform().setPosition(fw::Vec3{p.x, p.y, lightZ});
  if (!selfRigid) return;
  // With no torso body the mass is 0, so LikeGForce stops pulling while Linear still does.
  float heroMass = ballRigid ? ballRigid->mass : 0;
  selfRigid->addForce(pull(attractLaw, magnitForce, player->transform().position() - p, heroMass, selfRigid->mass));
}

void MagnetBomb::onCollisionEnter(const fw::Collision& c) {
  if (!doll || !doll->isComponent(c.gameObject)) return;
  LevelManager* lm = LevelSession::of(scene()).manager();
  if (!lm) return;
  // Compared with the flag after the call, so the sound plays only for the touch that does the
  // damage.
  bool wasAlive = !lm->ballDamaged;
  lm->ballDamage();
  if (wasAlive && lm->ballDamaged)
    if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
}

void MagnetBomb::setLight(bool on) {
  if (on) return;
  if (lightObj) fw::destroy(lightObj.get());
  lightObj.reset();
}

void MagnetBomb::onDestroy() { setLight(false); }

}  // namespace fallwise
