/*
 * Pushes away bodies that hit the pad, plays its sound and swells its face. A collision gives
 * either the hero's strong kick, which frameChanged limits to one between updates, or a plain push
 * based on the contact point, and then restarts the swell task.
 */
#include "objects/jump_zone.h"

#include <algorithm>
#include <cmath>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(JumpZone, fw::Component) {
  t.field("jumpForce", &JumpZone::jumpForce);
  t.field("player", &JumpZone::player);
  t.field("face", &JumpZone::face);
  t.field("frameChanged", &JumpZone::frameChanged);
}

void JumpZone::awake() {
  if (transform().childCount() > 0) face.reset(&transform().child(0)->gameObject());
  LevelSession::of(scene()).onHeroReady(this, [this](const LevelSession::Hero& h) { player = h.doll; });
}

void JumpZone::update() { frameChanged = true; }

void JumpZone::onCollisionEnter(const fw::Collision& c) {
  fw::Rigidbody* other = c.rigidbody;
  // Bodies with frozen rotation get no push, sound or swell.
  if (other && other->freezeRotation) return;
  fw::Vec3 pad = transform().position();
  if (other && !c.contacts.empty()) {
    fw::Vec2 d = c.contacts[0].point - fw::Vec2{pad.x, pad.y};
    fw::Rigidbody* torso = player ? player->getMainRigidbody() : nullptr;
    // Once the kick is spent, further hero parts hitting before the next update take the plain
    // push below.
    if (torso && frameChanged && player->isComponent(c.gameObject)) {
      frameChanged = false;
      fw::Vec3 to = torso->transform().position() - pad;
      float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
      // Dividing by len makes the strength independent of distance: jumpForce 100 gives 500 for a
      // torso level with the pad in z.
      if (len > 0) torso->addForce(fw::Vec2{to.x, to.y} * (jumpForce * kHeroKickFactor / len));
    } else {
      // Not normalised, so a contact 0.5 from the centre gets 50 at jumpForce 100.
      other->addForce(d * jumpForce);
    }
  }
  if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
  returner.stop();
  returner = startTask(swell());
}

void JumpZone::setFaceSize(float s) {
  if (face) face->transform().setLocalScale(fw::Vec3{s, s, 1});
}

fw::Task JumpZone::swell() {
  float s = kSwellSize;
  setFaceSize(s);
  while (s > 1.00001f) {
    co_await fw::nextFrame();
    // The clamp ends the swell at exactly 1; from 1.2 it takes about 0.125 s.
    s = std::max(1.0f, s - fw::Time::deltaTime() * kSwellReturnPerSecond);
    setFaceSize(s);
  }
}

}  // namespace fallwise
