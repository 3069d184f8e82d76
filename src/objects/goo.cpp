/*
 * Sticks a blob to the hero part that touches it, tells the hero's PlayerEvents and shows a glow
 * while stuck. A touch goes through onCollisionEnter to glueTo, which makes the joint; the hold
 * ends in onJointBreak, breakGlue or onDestroy. On all these paths glued, jointToBall and the
 * addGoo and removeGoo calls must stay in step. GooActivator polls glued and switches the light,
 * which the blob's own update keeps over it.
 */
#include "objects/goo.h"

#include "core/game_state.h"
#include "core/level_session.h"
#include "core/screen_utils.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

namespace fallwise {

namespace {
constexpr float kGlowRange = 3;
constexpr float kGlowIntensity = 8;
constexpr float kGlowDepth = -2;
// Farther than this (world units) a body part cannot be touching a blob.
constexpr float kStaleTouch = 3;
}  // namespace

void Goo::awake() {
  // Swaps the first child for the second on very weak devices. With fewer than two children there
  // is no replacement, so nothing is hidden.
  if (Utils::isDeviceVeryWeak() && transform().childCount() >= 2) {
    transform().child(0)->gameObject().setActive(false);
    transform().child(1)->gameObject().setActive(true);
  }
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) {
    doll = h.doll;
    pEvents = h.events;
  });
  _id = gameState().nextGooId++;  // counted over the whole run
  playFace("idle", true);
}

void Goo::playFace(const std::string& name, bool loop) {
  faceAnim_ = name;
  // The lookup repeats while anim is unset, so a face assigned after awake is still picked up.
  if (!anim && face) anim.reset(face->getComponent<fw::SkeletonAnimation>());
  if (anim) anim->setAnimation(name, loop);
}

void Goo::onCollisionEnter(const fw::Collision& c) {
  if (!doll || glued) return;
  if (!doll->isComponent(c.gameObject)) return;
  // A touch reported after the step that a portal jump ended: the part is elsewhere by now.
  fw::Vec3 d = c.gameObject->transform().position() - transform().position();
  // Depth is ignored. A part 2 across and 2 up gives 8, below the limit of 9, and still sticks.
  if (d.x * d.x + d.y * d.y > kStaleTouch * kStaleTouch) return;
  glueTo(c.gameObject);
}

void Goo::glueTo(fw::GameObject* part) {
  if (glued || !part) return;
  auto* rb = part->getComponent<fw::Rigidbody>();
  // Returning before glued is set leaves the blob free to stick at a later touch.
  if (!rb) return;
  auto* joint = gameObject().addComponent<fw::FixedJoint>();
  joint->breakForce = breakForce;
  joint->setConnectedBody(rb);
  joint->rebuild();
  glued = true;
  jointToBall.reset(joint);
  if (pEvents) pEvents->addGoo(this);
  playFace("use", true);
}

// If jointToBall is still set, breakGlue calls removeGoo a second time, so removeGoo has to accept
// a blob it no longer holds.
void Goo::onJointBreak(float) {
  glued = false;
  if (pEvents) pEvents->removeGoo(this);
  // The joint may already be gone with the break; the blob is free either way.
  if (jointToBall) breakGlue();
  jointToBall.reset();
  playFace("idle", true);
}

void Goo::breakGlue() {
  // Without a joint this leaves glued as it is, which is why onJointBreak and onDestroy clear the
  // flag themselves.
  if (!jointToBall) return;
  playFace("idle", true);
  fw::destroy(jointToBall.get());
  glued = false;
  jointToBall.reset();
  if (pEvents) pEvents->removeGoo(this);
}

void Goo::onDestroy() {
  breakGlue();
  // The joint goes with the blob; the hero is let go all the same.
  if (glued) {
    glued = false;
    if (pEvents) pEvents->removeGoo(this);
  }
  deactivateLight();
}

void Goo::activateLight(fw::Color colour) {
  if (lightComp) return;
  // The glow is a separate object, so update has to carry it along and onDestroy has to remove it.
  fw::GameObject* go = scene().createObject("GooGlow");
  auto* pl = go->addComponent<fw::PointLight>();
  pl->color = colour;
  pl->range = kGlowRange;
  pl->intensity = kGlowIntensity;
  fw::Vec3 p = transform().position();
  go->transform().setPosition(fw::Vec3{p.x, p.y, kGlowDepth});
  lightComp.reset(go);
}

void Goo::deactivateLight() {
  if (lightComp) fw::destroy(lightComp.get());
  lightComp.reset();
}

void Goo::update() {
  if (!lightComp) return;
  fw::Vec3 p = transform().position();
  lightComp->transform().setPosition(fw::Vec3{p.x, p.y, kGlowDepth});
}

void GooActivator::awake() { parent.reset(getComponent<Goo>()); }

void GooActivator::update() {
  // Acts only when light and glue disagree, so the light is made or destroyed once per change.
  if (!parent || parent->lightIsOn() == parent->glued) return;
  if (parent->glued) parent->activateLight(Goo::glueGlow());
  else parent->deactivateLight();
}

FW_REGISTER(Goo, fw::Component) {
  t.field("face", &Goo::face);
  t.field("breakForce", &Goo::breakForce);
  t.message("breakGlue", &Goo::breakGlue);
  t.message("deactivateLight", &Goo::deactivateLight);
}
FW_REGISTER(GooActivator, fw::Component) { t.field("parent", &GooActivator::parent); }
FW_REGISTER(GooFace, fw::Component) {}

}  // namespace fallwise
