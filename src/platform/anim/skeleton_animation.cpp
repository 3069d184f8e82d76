/*
 * Plays one clip of a timeline on a game object and shows attachments in its slots. awake() builds
 * the slots before it starts the first clip, since posing a clip may swap attachments. From then
 * on advance() moves the time, fires the events passed and poses the object. Handlers run in the
 * middle of that, so a live token and generation_ tell advance() whether its object and clip are
 * still the ones it began with.
 */
#include "platform/anim/skeleton_animation.h"

#include <algorithm>

#include "platform/anim/playhead.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace fw {

FW_REGISTER(SkeletonAnimation, Component) {
  t.field("skeleton", &SkeletonAnimation::skeleton);
  t.field("animationName", &SkeletonAnimation::animationName);
  t.field("loop", &SkeletonAnimation::loop);
  t.field("timeScale", &SkeletonAnimation::timeScale);
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
  return skeleton.timeline && skeleton.timeline->find(name);
}

void SkeletonAnimation::setAnimation(const std::string& name, bool loopIt) {
  const TimelineClip* c = skeleton.timeline ? skeleton.timeline->find(name) : nullptr;
  if (!c) {
    Log::line("ANIM " + gameObject().name() + ": no animation \"" + name + "\"");
    return;
  }
  clip_ = c;
  current_ = name;
  animationName = name;
  loop = loopIt;
  time_ = 0;
  // Tells an advance() whose handler called this to drop its own time, which would otherwise
  // overwrite the 0 set above.
  ++generation_;
  // The events at time 0 are not fired here but by the first advance() with a positive step.
  atPassStart_ = true;
  Timeline::apply(gameObject(), *clip_, 0, &targets_);
}

bool SkeletonAnimation::isComplete() const { return clip_ && !loop && time_ >= clip_->length; }

void SkeletonAnimation::buildSlots() {
  slots_.clear();
  if (!skeleton.timeline) return;
  for (auto& [name, def] : skeleton.timeline->slots()) {
    auto s = std::make_unique<Slot>();
    s->name_ = name;
    s->object_.reset(def.path.empty() ? &gameObject() : gameObject().find(def.path));
    s->attachment_ = def.defaultAttachment;
    slots_.push_back(std::move(s));
  }
}

Slot* SkeletonAnimation::findSlot(const std::string& name) {
  for (auto& s : slots_)
    if (s->name_ == name) return s.get();
  // Without a table entry, an object of that name below the skeleton is a slot whose children
  // are its attachments.
  GameObject* go = gameObject().find(name);
  if (!go) return nullptr;
  auto s = std::make_unique<Slot>();
  s->name_ = name;
  s->object_.reset(go);
  for (Transform* ch : go->transform().children())
    if (ch->gameObject().activeSelf()) {
      s->attachment_ = ch->gameObject().name();
      break;
    }
  // Each Slot has its own allocation, so pointers handed out earlier stay valid when the vector
  // grows.
  slots_.push_back(std::move(s));
  return slots_.back().get();
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachment) {
  Slot* slot = findSlot(slotName);
  if (!slot || !slot->object()) return false;
  GameObject* go = slot->object();
  const TimelineSlot* def = nullptr;
  if (skeleton.timeline) {
    auto it = skeleton.timeline->slots().find(slotName);
    if (it != skeleton.timeline->slots().end()) def = &it->second;
  }
  if (def && def->attachments.count(attachment)) {
    const std::string& path = def->attachments.at(attachment);
    if (auto* sr = go->getComponent<SpriteRenderer>()) {
      // The new Sprite is made from the path alone, so the pivot is carried over from the old one.
      Vec2 pivot = sr->sprite.pivot;
      sr->sprite = Sprite(path);
      sr->sprite.pivot = pivot;
      sr->setEnabled(true);
    } else if (auto* im = go->getComponent<ui::Image>()) {
      im->sprite = Sprite(path);
    }
    slot->attachment_ = attachment;
    return true;
  }
  // The name is checked before any child is switched, so an unknown one leaves the current
  // attachment showing.
  bool found = attachment.empty();
  for (Transform* ch : go->transform().children())
    if (ch->gameObject().name() == attachment) found = true;
  if (!found) return false;
  for (Transform* ch : go->transform().children()) {
    bool on = ch->gameObject().name() == attachment;
    if (ch->gameObject().activeSelf() != on) ch->gameObject().setActive(on);
  }
  if (attachment.empty())
    if (auto* sr = go->getComponent<SpriteRenderer>()) sr->setEnabled(false);
  slot->attachment_ = attachment;
  return true;
}

int SkeletonAnimation::subscribe(EventFn fn) {
  subscribers_.emplace_back(nextId_, std::move(fn));
  return nextId_++;
}

void SkeletonAnimation::unsubscribe(int id) {
  std::erase_if(subscribers_, [id](auto& p) { return p.first == id; });
}

void SkeletonAnimation::fire(const TimelineEvent& e) {
  auto subs = subscribers_;  // handlers may subscribe or unsubscribe
  // Taken while the object exists: once a handler has destroyed it, its members can't be read,
  // only this token.
  auto alive = liveToken();
  for (auto& [id, fn] : subs) {
    if (fn) fn(*this, e.name);
    if (!alive->alive) return;
  }
  gameObject().sendMessage(e.name, e.arg);
}

void SkeletonAnimation::advance(float dt) {
  if (!clip_) return;
  float step = dt * timeScale;
  if (step <= 0) return;
  // A finished clip stays as posed and does not fire its end events again.
  if (!loop && time_ >= clip_->length) return;
  if (clip_->events.empty()) {  // nothing can run in between: no owner checks
    anim::advanceClipTime(*clip_, loop, time_, atPassStart_, step);
    Timeline::apply(gameObject(), *clip_, time_, &targets_);
    return;
  }
  const TimelineClip* clip = clip_;
  unsigned gen = generation_;
  auto alive = liveToken();
  float t = time_;
  bool atStart = atPassStart_;
  // With a looping clip of length 1, time 0.9 and step 0.3, this fires the events in (0.9, 1],
  // then those from 0 to 0.2, and leaves t at 0.2. t is local, so handlers still read the old
  // trackTime().
  anim::advanceClip(*clip, loop, t, atStart, step, [&](const TimelineEvent& e) {
    fire(e);
    // A handler may switch the animation or destroy the skeleton.
    return alive->alive && generation_ == gen;
  });
  // The token is tested first because generation_ can't be read once the object is gone. After a
  // restart, the time and pose set by setAnimation() stand.
  if (!alive->alive || generation_ != gen) return;
  time_ = t;
  atPassStart_ = atStart;
  Timeline::apply(gameObject(), *clip_, time_, &targets_);
}

void SkeletonAnimation::awake() {
  buildSlots();
  // setAttachment() finds these names in slots_ already, so the vector does not grow during the
  // loop.
  for (auto& s : slots_)
    if (!s->attachment_.empty()) setAttachment(s->name_, s->attachment_);
  std::string n = animationName.empty() && skeleton.timeline ? skeleton.timeline->defaultClip() : animationName;
  if (!n.empty()) setAnimation(n, loop);
}

void SkeletonAnimation::update() { advance(Time::deltaTime()); }

}  // namespace fw
