/*
 * Leads a platform along a planned path by giving its kinematic body, each frame, the velocity
 * that closes the gap to the next path point. activate() fixes the box, the first velocities and
 * the body, and update() does nothing until it has run. After that advance() changes path state
 * alone, and update() compares `planned` with the body's real position, so drift is corrected in
 * the next frame instead of adding up.
 */
#include "objects/moving_platform.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(MovingPlatform, fw::Component) {
  t.field("left", &MovingPlatform::left);
  t.field("right", &MovingPlatform::right);
  t.field("up", &MovingPlatform::up);
  t.field("down", &MovingPlatform::down);
  t.field("wayX", &MovingPlatform::wayX);
  t.field("wayY", &MovingPlatform::wayY);
  t.field("speed", &MovingPlatform::speed);
  t.field("stayTime", &MovingPlatform::stayTime);
  t.field("contour", &MovingPlatform::contour);
  t.field("active", &MovingPlatform::active);
  t.field("minPos", &MovingPlatform::minPos);
  t.field("maxPos", &MovingPlatform::maxPos);
  t.field("contourShift", &MovingPlatform::contourShift);
  t.field("z", &MovingPlatform::z);
  t.field("mulX", &MovingPlatform::mulX);
  t.field("mulY", &MovingPlatform::mulY);
  t.field("needWait", &MovingPlatform::needWait);
  t.message("activate", &MovingPlatform::activate);
}

void MovingPlatform::start() {
  if (active) activate();
}

// Running it again re-anchors the box at the platform's current place. At x = 10 with left = 2 and
// right = 3, the box spans 8 to 13.
void MovingPlatform::activate() {
  fw::Log::line("activated");
  fw::Vec3 p = transform().position();
  z = p.z;
  planned = {p.x, p.y};
  minPos = fw::Vec3(p.x - float(left), p.y - float(down), 0);
  maxPos = fw::Vec3(p.x + float(right), p.y + float(up), 0);
  mulX = float(wayX) * speed;
  mulY = float(wayY) * speed;
  if (contour) contourShift = contour->transform().position() - p;
  body_.reset(getComponent<fw::Rigidbody>());
  if (!body_) body_.reset(gameObject().addComponent<fw::Rigidbody>());
  body_->setKinematic(true);
  body_->setVelocity({0, 0});
  body_->setAngularVelocity(0);
  if (LevelManager* lm = LevelSession::of(scene()).manager()) phys_ = lm->physics();
  active = true;
}

void MovingPlatform::advance(float dt) {
  needWait -= dt;
  if (needWait > 0) return;
  // Any value at or below 0 means no pause; the reset keeps the counter from sinking further every
  // frame.
  needWait = -1;
  auto axis = [&](int way, float& pos, float& mul, float lo, float hi) {
    if (way == 0) return;
    pos += dt * mul;
    // The overshoot is dropped, not reflected: with hi = 13, pos = 12.9, mul = 3 and dt = 0.1, pos
    // reaches 13.2, is set to 13 and leaves at -speed after the pause.
    if (pos > hi) {
      pos = hi;
      mul = -speed;
      needWait = stayTime;
    } else if (pos < lo) {
      pos = lo;
      mul = speed;
      needWait = stayTime;
    }
  };
  axis(wayX, planned.x, mulX, minPos.x, maxPos.x);
  axis(wayY, planned.y, mulY, minPos.y, maxPos.y);
}

void MovingPlatform::update() {
  if (!active || !body_) return;
  if (!phys_)
    if (LevelManager* lm = LevelSession::of(scene()).manager()) phys_ = lm->physics();
  float dt = fw::Time::deltaTime();
  // Frozen with the rest of the level once its physics stops, so it never slides through the
  // bodies that stop kinematic on it.
  if (dt <= 0 || (phys_ && !phys_->isActive())) {
    body_->setVelocity({0, 0});
  } else {
    advance(dt);
    // The physics of the next frame runs dt seconds in all (one step, or several at high time
    // scales), so this velocity lands the body on the planned point.
    fw::Vec2 at = body_->position();
    // A gap of 0.05 at dt = 0.02 gives 2.5 units per second. The branch above keeps dt = 0 out of
    // this division.
    body_->setVelocity((planned - at) * (1.0f / dt));
  }
  if (contour) {
    fw::Vec3 p = transform().position();
    contour->transform().setPosition(fw::Vec3(p.x + contourShift.x, p.y + contourShift.y, p.z + contourShift.z));
  }
}

}  // namespace fallwise
