/*
 * Moves a hand picture along a straight path in a loop and tells the level manager which swipe to
 * expect. awake() or a later run() starts a task that waits START_DELAY, sets the expectation and
 * starts the motion. Meanwhile update() decides whether the pictures are visible and compares the
 * level's gravity with targetDirection. On a match it clears the expectation, sends the completion
 * message and destroys the object.
 */
#include "tutorial/hand_tutor.h"

#include <algorithm>
#include <exception>

#include "core/level_session.h"
#include "core/physics_controller.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(HandTutor, fw::Component) {
  t.field("Hand", &HandTutor::Hand);
  t.field("Trace", &HandTutor::Trace);
  t.field("Shift", &HandTutor::Shift);
  t.field("MaxScale", &HandTutor::MaxScale);
  t.field("Active", &HandTutor::Active);
  t.field("targetDirection", &HandTutor::targetDirection);
  t.field("OnCompleteObj", &HandTutor::OnCompleteObj);
  t.field("OnCompleteMess", &HandTutor::OnCompleteMess);
  t.message("run", &HandTutor::run);
}

void HandTutor::awake() { starter_ = startTask(startRoutine()); }

void HandTutor::run() {
  Active = true;
  starter_.stop();
  motion_.stop();
  starter_ = startTask(startRoutine());
}

void HandTutor::setShown(bool shown) {
  if (Hand) Hand->setActive(shown);
  if (Trace) Trace->setActive(shown);
}

fw::Task HandTutor::startRoutine() {
  setShown(false);
  if (!Active) co_return;
  co_await fw::wait(START_DELAY);
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->setExpectDirection(targetDirection);
  motion_ = startTask(handMotion());
}

fw::Task HandTutor::handMotion() {
  if (!Hand) co_return;
  const fw::Vec3 s = Hand->transform().position();
  const fw::Vec3 f = s + fw::Vec3(Shift);
  // t keeps the trail's starting offset from the hand. The trail moves half as far as the hand
  // while its x scale grows: with Shift.x 3 and progress 0.5 the hand is 1.5 along and the trail
  // 0.75.
  const fw::Vec3 t = Trace ? Trace->transform().position() - s : fw::Vec3{};
  float elapsed = 0, progress = 0;
  while (true) {
    if (progress >= 0.99f) elapsed = progress = 0;
    elapsed += fw::Time::deltaTime();
    progress = std::min(elapsed / SWEEP_TIME, 1.0f);
    if (Hand) Hand->transform().setPosition(s + (f - s) * progress);
    if (Trace) {
      Trace->transform().setPosition(s + (f - s) * (progress * 0.5f) + t);
      fw::Vec3 scl = Trace->transform().localScale();
      scl.x = MaxScale * progress;
      Trace->transform().setLocalScale(scl);
    }
    co_await fw::nextFrame();
  }
}

void HandTutor::update() {
  if (!Active) return;
  LevelManager* lm = LevelSession::of(scene()).manager();
  if (!lm) return;
  PhysicsController* phys = lm->physics();
  const bool menuShown = lm->failMenu && lm->failMenu->activeInHierarchy();
  setShown(phys && phys->isActive() && !menuShown);

  if (lm->gravityDirection != targetDirection) return;
  // Cleared before the message goes out, so an expectation set by the receiver is not wiped.
  lm->setExpectDirection(LevelManager::Direction::Zero);
  if (OnCompleteObj && OnCompleteObj->activeInHierarchy()) {
    // A throwing receiver is logged here, so the destroy below still happens.
    try {
      OnCompleteObj->sendMessage(OnCompleteMess);
    } catch (const std::exception& e) {
      fw::Log::line(std::string("hand hint receiver failed: ") + e.what());
    }
  }
  fw::destroy(&gameObject());
}

}  // namespace fallwise
