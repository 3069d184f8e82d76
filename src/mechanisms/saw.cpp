/*
 * Runs two kinds of saw and reports to LevelSession when one hits the hero. Both put a
 * CollReceiver on the body that cuts: on a Saw's disc it judges the contact itself, on a SawOld's
 * blade it passes the contact to bladeCollide. Their update methods write the body's velocities
 * again each frame, so spin and travel do not fade. SawOld::awake has to place the blade on the
 * rail and build the slider joint before update can steer, because the turning points come from
 * that joint's limits.
 */
#include "mechanisms/saw.h"

#include <cmath>

#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_info.h"

namespace fallwise {

namespace {

// The contact's other side belongs to the level's live hero.
bool touchesHero(const fw::Component& self, const fw::Collision& c) {
  LevelSession& level = LevelSession::of(self.scene());
  // The contact's object and the collider's own object can differ, as when a collider sits on a
  // child of the body, so both are tried.
  return level.isHero(c.gameObject) || (c.collider && level.isHero(&c.collider->gameObject()));
}

void describeReceiver(fw::TypeBuilder<Saw::CollReceiver>& t) {
  t.field("doll", &Saw::CollReceiver::doll);
  t.field("sawOld", &Saw::CollReceiver::sawOld);
}

}  // namespace

// ---- spinning saw -----------------------------------------------------------------------------

// Registered by hand: the type's scene name keeps the dot of its nesting.
const fw::TypeInfo& Saw::CollReceiver::staticType() {
  static const fw::TypeInfo info =
      fw::TypeBuilder<Saw::CollReceiver>::build("Saw.CollReceiver", &fw::Component::staticType(), &describeReceiver);
  return info;
}
const fw::TypeInfo& Saw::CollReceiver::typeInfo() const { return staticType(); }
[[maybe_unused]] static const bool sawReceiverRegistered = (fw::TypeRegistry::add(Saw::CollReceiver::staticType()), true);

FW_REGISTER(Saw, fw::Component) {
  t.field("phys", &Saw::phys);
  t.field("angleSpeed", &Saw::angleSpeed);
}

void Saw::awake() {
  // Stays empty when phys is unset or has no body, and update then does nothing.
  physBody.reset(phys ? phys->getComponent<fw::Rigidbody>() : nullptr);
  if (!physBody) {
    fw::Log::line("saw " + gameObject().name() + ": its disc has no rigid body");
    return;
  }
  auto* receiver = physBody->gameObject().addComponent<CollReceiver>();
  // Until the hero is announced, doll is empty and the receiver ignores contacts.
  LevelSession::of(scene()).onHeroReady(receiver, [receiver](const LevelSession::Hero& h) { receiver->doll = h.doll; });
}

void Saw::update() {
  // Replaced every frame, so a hit never slows the disc for longer than one.
  if (physBody) physBody->setAngularVelocity(angleSpeed);
}

void Saw::CollReceiver::onCollisionEnter(const fw::Collision& c) {
  // The shuttling saw gets every contact, the hero's or not, and does its own checking.
  if (SawOld* owner = sawOld.get()) {
    owner->bladeCollide(c);
    return;
  }
  // No check of the spin here: a plain saw's disc hurts at any speed.
  if (doll && touchesHero(*this, c)) LevelSession::of(scene()).heroKilled();
}

FW_REGISTER(SawBlade, fw::Component) { t.field("saw", &SawBlade::saw); }

// ---- shuttling saw ----------------------------------------------------------------------------

FW_REGISTER(SawOld, fw::Component) {
  t.field("blade", &SawOld::blade);
  t.field("hook", &SawOld::hook);
  t.field("aPoint", &SawOld::aPoint);
  t.field("bPoint", &SawOld::bPoint);
  t.field("speed", &SawOld::speed);
  t.field("rotationSpeed", &SawOld::rotationSpeed);
  t.field("active", &SawOld::active);
  t.field("moving", &SawOld::moving);
  t.field("moveVec", &SawOld::moveVec);
  t.message("activateRotation", &SawOld::activateRotation);
  t.message("deactivateRotation", &SawOld::deactivateRotation);
  t.message("activateMoving", &SawOld::activateMoving);
  t.message("deactivateMoving", &SawOld::deactivateMoving);
}

void SawOld::awake() {
  // On this early return rigid stays empty, which keeps update idle.
  if (!blade || !hook || !aPoint || !bPoint || !aPoint->getComponent<fw::Rigidbody>()) {
    fw::Log::line("saw " + gameObject().name() + ": needs a blade, a hook and both rail ends");
    return;
  }
  // Scaled to nothing, the markers cannot be seen, but their positions still define the rail here
  // and in update.
  aPoint->transform().setLocalScale({0, 0, 0});
  bPoint->transform().setLocalScale({0, 0, 0});
  for (fw::SliderJoint* j : blade->getComponents<fw::SliderJoint>()) scene().destroy(j);

  // Onto the rail: the foot of the perpendicular from the blade to the line through A and B.
  fw::Vec2 a = aPoint->transform().position().xy(), b = bPoint->transform().position().xy();
  fw::Vec3 p = blade->transform().position();
  fw::Vec2 d = b - a;
  float len2 = d.sqrLength();
  // With both ends at one spot there is no direction to project on, and the division would be by
  // zero.
  if (len2 > 0) {
    // The cross product over the squared length tells how far off the line the blade is, in units
    // of d. For A (0, 0), B (4, 0) and a blade at (1, 2), t is -8 / 16 = -0.5, and the foot is (1,
    // 2 - 4 * 0.5) = (1, 0).
    float t = (d.y * (p.x - a.x) - d.x * (p.y - a.y)) / len2;
    fw::Vec3 onRail{p.x - d.y * t, p.y + d.x * t, p.z};
    blade->transform().setPosition(onRail);
    // The hook joins the blade on the rail but keeps its own depth.
    if (hook.get() != blade.get()) hook->transform().setPosition(fw::Vec3(onRail.xy(), hook->transform().position().z));
  }

  // Translation is measured from A itself, so the limits are the rail's span wherever the
  // blade starts on it.
  auto* slider = hook->addComponent<fw::SliderJoint>();
  // Turned off so that the anchor set next, A's own origin, is kept rather than worked out by the
  // engine.
  slider->autoConfigureConnectedAnchor = false;
  slider->connectedAnchor = {0, 0};
  // The rail's world angle less the hook's own rotation: a rail at 90 degrees with the hook turned
  // by 30 gives 60.
  slider->angle = std::atan2(d.y, d.x) * fw::kRad2Deg - hook->transform().rotation();
  slider->setConnectedBody(aPoint->getComponent<fw::Rigidbody>());
  slider->setLimits({0, std::sqrt(len2)});
  slider->setUseLimits(true);
  newJoint.reset(slider);

  // The first trip goes from A towards B.
  moveVec = d.normalized() * speed;
  rigid.reset(blade->getComponent<fw::Rigidbody>());
  if (rigid) blade->addComponent<Saw::CollReceiver>()->sawOld.reset(this);
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) { player = h.player; });
}

float SawOld::railLength() const {
  fw::SliderJoint* j = newJoint.get();
  // Takes the larger limit, whichever way round they are stored, and 0 while there is no joint.
  return j ? std::max(j->limits.min, j->limits.max) : 0.0f;
}

void SawOld::update() {
  if (!rigid || !aPoint || !bPoint) return;
  if (moving) {
    fw::Vec2 a = aPoint->transform().position().xy(), b = bPoint->transform().position().xy();
    fw::Vec2 dir = (b - a).normalized();
    float dist = fw::Vec2::distance(blade->transform().position().xy(), a);
    // The blade turns back shortly before the ends. At speed 3 the margin is 0.3, so on a rail of
    // 6 it heads for B when nearer than 0.3 to A, and for A when beyond 5.7. Each end sets a fixed
    // direction instead of flipping the current one, so several frames spent inside a margin do
    // not make the blade jitter.
    float margin = speed * 0.1f;  // what it travels in a tenth of a second
    if (dist < margin) moveVec = dir * speed;
    else if (dist > railLength() - margin) moveVec = dir * -speed;
    rigid->setVelocity(moveVec);
  }
  if (active) rigid->setAngularVelocity(rotationSpeed);
}

void SawOld::activateRotation() {
  // The hum starts on a real change, so repeating the message does not restart it.
  if (!active)
    if (auto* hum = getComponent<fw::AudioSource>()) hum->play();
  active = true;
}

void SawOld::deactivateRotation() {
  if (active)
    if (auto* hum = getComponent<fw::AudioSource>()) hum->stop();
  active = false;
}

void SawOld::bladeCollide(const fw::Collision& contact) {
  // A blade that has been switched off may still be turning, but its contacts no longer count.
  if (active && player && touchesHero(*this, contact)) LevelSession::of(scene()).heroKilled();
}

}  // namespace fallwise
