/*
 * Runs floor buttons, shutter doors and animation-driven lights. A button polls its head's height
 * in update, waits out a short delay in a task and then sends named messages to the objects in its
 * event list. A door takes such messages as open and close, which set its state; its update then
 * moves progress between 1 (closed) and 0 (open) and poses four segments and two colliders from
 * it. A blinker has no update: it subscribes to the animation on its own object in awake and drops
 * that subscription in onDestroy.
 */
#include "objects/button.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

FW_DEFINE_RECORD(fallwise::ButtonObject::ButtonEvent, ButtonEvent) {
  t.field("obj", &fallwise::ButtonObject::ButtonEvent::obj);
  t.field("messageUp", &fallwise::ButtonObject::ButtonEvent::messageUp);
  t.field("messageDown", &fallwise::ButtonObject::ButtonEvent::messageDown);
}

namespace fallwise {

// ---- button ---------------------------------------------------------------------------------

FW_REGISTER(ButtonObject, fw::Component) {
  t.field("head", &ButtonObject::head);
  t.field("events", &ButtonObject::events);
  t.field("curState", &ButtonObject::curState);
  t.field("realState", &ButtonObject::realState);
}

void ButtonObject::update() {
  if (!head) return;
  bool pressed = head->transform().localPosition().y <= bottomY;
  if (pressed == curState) return;
  // The head has moved again, so a report still waiting is out of date. Stopping it means that
  // only a position held for the whole reportDelay is ever reported.
  chPosRoutine.stop();
  curState = pressed;
  chPosRoutine = startTask(report(pressed));
}

fw::Task ButtonObject::report(bool down) {
  co_await fw::wait(reportDelay);
  fw::Log::line(down ? "set down" : "set up");
  // After a bounce shorter than the delay the head is back where it was last reported, so down
  // equals realState and neither sound nor messages follow.
  if (realState != down) {
    realState = curState = down;
    if (down)
      if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
    // A copy: a message may change this button's list.
    std::vector<ButtonEvent> list = events;
    for (const ButtonEvent& e : list) {
      const std::string& message = down ? e.messageDown : e.messageUp;
      if (e.obj && !message.empty()) e.obj->sendMessage(message);
    }
  }
}

// ---- door -----------------------------------------------------------------------------------

FW_REGISTER(Door, fw::Component) {
  t.field("top", &Door::top);
  t.field("topMid", &Door::topMid);
  t.field("botMid", &Door::botMid);
  t.field("bot", &Door::bot);
  t.field("topCollider", &Door::topCollider);
  t.field("bottomCollider", &Door::bottomCollider);
  t.field("state", &Door::state);
  t.field("changeStateTime", &Door::changeStateTime);
  t.field("progress", &Door::progress);
  t.message("open", &Door::open);
  t.message("close", &Door::close);
}

// Sets the pose and progress but keeps state, so a door that begins in Openening starts shut and
// runs its whole stroke in the updates that follow.
void Door::awake() {
  // Progress per second: a changeStateTime of 2 gives 0.5. Zero or less gives a step so large that
  // the first ordinary frame completes the stroke.
  progressStep = changeStateTime > 0 ? 1 / changeStateTime : 1e9f;
  // A door set to open in its scene starts at the far end of its stroke.
  if (state == State::Opened || state == State::Closing) applyOpened();
  else applyClosed();
}

void Door::open() {
  if (state == State::Closed || state == State::Closing) playSound();
  // A door that is already open passes through Openening silently: its progress is 0, so the next
  // update settles it in Opened again.
  state = State::Openening;
}

void Door::close() {
  if (state == State::Opened || state == State::Openening) playSound();
  state = State::Closing;
}

void Door::playSound() {
  if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
}

void Door::update() {
  float dt = fw::Time::deltaTime();
  if (state == State::Closing) {
    progress += progressStep * dt;
    if (progress >= 1) {
      state = State::Closed;
      applyClosed();
    } else {
      applyStroke();
    }
  } else if (state == State::Openening) {
    progress -= progressStep * dt;
    if (progress <= 0) {
      state = State::Opened;
      applyOpened();
    } else {
      applyStroke();
    }
  }
}

void Door::applyStroke() {
  // The order must match closedPos and openedPos. A missing segment is skipped by index, so the
  // others keep their own positions.
  fw::GameObject* items[4] = {top.get(), topMid.get(), botMid.get(), bot.get()};
  float p = progress;
  for (int i = 0; i < 4; ++i) {
    if (!items[i]) continue;
    // Linear between the two tables: at p = 0.5 topMid stands at 0.992 + (0.33 - 0.992) * 0.5 =
    // 0.661. Local x and z are forced to 0.
    items[i]->transform().setLocalPosition(fw::Vec3{0, openedPos[i] + (closedPos[i] - openedPos[i]) * p, 0});
    items[i]->transform().setLocalScale(fw::Vec3{p, 1, 1});
  }
  // The colliders shrink along y, not along x as the segments do, and they are not moved.
  for (fw::GameObject* c : {topCollider.get(), bottomCollider.get()})
    if (c) c->transform().setLocalScale(fw::Vec3{1, p, 1});
}

void Door::applyClosed() {
  // Drops the overshoot of the last step, so a later opening starts from exactly 1.
  progress = 1;
  fw::GameObject* items[4] = {top.get(), topMid.get(), botMid.get(), bot.get()};
  for (int i = 0; i < 4; ++i) {
    if (!items[i]) continue;
    items[i]->transform().setLocalPosition(fw::Vec3{0, closedPos[i], 0});
    items[i]->transform().setLocalScale(fw::Vec3{1, 1, 1});
  }
  for (fw::GameObject* c : {topCollider.get(), bottomCollider.get()})
    if (c) c->transform().setLocalScale(fw::Vec3{1, 1, 1});
}

void Door::applyOpened() {
  progress = 0;
  fw::GameObject* items[4] = {top.get(), topMid.get(), botMid.get(), bot.get()};
  for (int i = 0; i < 4; ++i) {
    if (!items[i]) continue;
    items[i]->transform().setLocalPosition(fw::Vec3{0, openedPos[i], 0});
    // Here y goes to 0 as well, while a stroke keeps it at 1; the next applyStroke or applyClosed
    // restores it.
    items[i]->transform().setLocalScale(fw::Vec3{0, 0, 1});
  }
  for (fw::GameObject* c : {topCollider.get(), bottomCollider.get()})
    if (c) c->transform().setLocalScale(fw::Vec3{0, 0, 1});
}

// ---- blinker --------------------------------------------------------------------------------

FW_REGISTER(BlockBlinker, fw::Component) { t.field("lighter", &BlockBlinker::lighter); }

void BlockBlinker::awake() {
  auto* anim = getComponent<fw::SkeletonAnimation>();
  if (!anim) return;
  fw::Ref<BlockBlinker> self(this);
  // Every event name other than onLabel turns the light off, not just offLabel.
  subscription_ = anim->subscribe([self](fw::SkeletonAnimation&, const std::string& name) {
    if (self && self->lighter) self->lighter->setActive(name == onLabel);
  });
}

// A subscription_ of 0 means there is none, as when awake found no animation.
void BlockBlinker::onDestroy() {
  if (subscription_)
    if (auto* anim = getComponent<fw::SkeletonAnimation>()) anim->unsubscribe(subscription_);
  subscription_ = 0;
}

}  // namespace fallwise
