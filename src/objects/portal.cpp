#include "objects/portal.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/time/time.h"

namespace fallwise {

void PortalObject::awake() {
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    player = h.player;
    doll = h.doll;
  });
  changeColor(ringColor);
}

void PortalObject::changeColor(fw::Color c) {
  ringColor = c;
  if (!ring) return;
  if (auto* r = ring->getComponent<fw::Renderer>()) r->material.setColor("_Color", c);
}

void PortalObject::update() {
  if (ring) ring->transform().setLocalRotation(ring->transform().localRotation() + rotationSpeed * rotor.z);
  // Armed again once a step has shown that nothing of the hero overlaps it and the hero is clear
  // of it: a limb swinging back into the ring, or a slow drift past it, must not send the hero
  // straight back (which could drop it into whatever stands beside the other portal).
  if (ballIn && heroInside <= 0 && player && fw::Time::frameCount() > disarmedFrame_) {
    fw::Vec3 d = player->transform().position() - transform().position();
    if (d.x * d.x + d.y * d.y > REARM_DISTANCE * REARM_DISTANCE) ballIn = false;
  }
}

void PortalObject::disarm() {
  ballIn = true;
  disarmedFrame_ = fw::Time::frameCount();
}

bool PortalObject::isHero(const fw::GameObject* obj) const { return doll && obj && doll->isComponent(obj); }

void PortalObject::onTriggerEnter(fw::Collider& other) {
  fw::GameObject* obj = &other.owner();
  if (!isHero(obj)) return;
  ++heroInside;
  // The other parts that touched this portal in the step that sent the hero are not a new entry.
  if (!pairedPortal || ballIn || !player || sentFrame_ == fw::Time::frameCount()) return;
  sentFrame_ = fw::Time::frameCount();
  pairedPortal->disarm();
  fw::Vec3 here = transform().position(), there = pairedPortal->transform().position();
  fw::Vec3 root = player->transform().position();
  // Mirrored through the pair's centre: entering 0.5 left of this one comes out 0.5 right of it.
  player->transform().setPosition(fw::Vec3{there.x + here.x - root.x, there.y + here.y - root.y, root.z});
  heroInside = 0;  // the hero is gone from here; its exits from this portal arrive after the step
  if (doll && doll->eventManager) doll->eventManager->removeAllGoo();
  if (auto* a = pairedPortal->getComponent<fw::AudioSource>()) a->play();
}

void PortalObject::onTriggerExit(fw::Collider& other) {
  fw::GameObject* obj = &other.owner();
  if (heroInside > 0 && isHero(obj)) --heroInside;
}

FW_REGISTER(PortalObject, fw::Component) {
  t.field("rotationSpeed", &PortalObject::rotationSpeed);
  t.field("ringColor", &PortalObject::ringColor);
  t.field("pairedPortal", &PortalObject::pairedPortal);
  t.field("ring", &PortalObject::ring);
  t.field("distortion", &PortalObject::distortion);
  t.field("player", &PortalObject::player);
  t.field("doll", &PortalObject::doll);
  t.field("ballIn", &PortalObject::ballIn);
  t.field("rotor", &PortalObject::rotor);
  t.field("heroInside", &PortalObject::heroInside);
  t.message("used", &PortalObject::used);
}

}  // namespace fallwise
