/*
 * Turns the hero's collisions and the level's outcome into sound, sparks, camera shake and screen
 * flashes. awake subscribes to the LevelSession and puts a HitReporter on each body part; the
 * reporters call hit, which keeps the strongest speed until update turns it into effects and
 * clears it. update also ages the sparks, while shake and flash run as tasks of their own. Failing
 * and winning trigger their effects directly from the session's callbacks.
 */
#include "core/fall_feedback.h"

#include <algorithm>
#include <cmath>

#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace fallwise {

namespace {
constexpr float kSparkDepth = -1.2f;
constexpr float kSoundGap = 0.07f;  // seconds between two knocks
constexpr int kFlashOrder = 6;      // over the level's buttons, under every menu
const fw::Color kSparkColor{1, 0.85f, 0.45f, 1};
const fw::Color kDeathColor{1, 0.25f, 0.15f, 1};
const fw::Color kDeathSparks{1, 0.8f, 0.45f, 1};
const fw::Color kWinColor{1, 0.86f, 0.3f, 1};
}  // namespace

FW_REGISTER(FallFeedback, fw::Component) {
  t.field("softHit", &FallFeedback::softHit);
  t.field("hardHit", &FallFeedback::hardHit);
  t.field("loudestHit", &FallFeedback::loudestHit);
  t.field("shakeTime", &FallFeedback::shakeTime);
  t.field("hitClip", &FallFeedback::hitClip);
  t.field("failClip", &FallFeedback::failClip);
  t.field("winClip", &FallFeedback::winClip);
}
FW_REGISTER(HitReporter, fw::Component) { t.field("feedback", &HitReporter::feedback); }

void FallFeedback::awake() {
  if (!hitClip) hitClip = fw::AudioClip::load("audio/hit.wav");
  if (!failClip) failClip = fw::AudioClip::load("audio/fail.wav");
  if (!winClip) winClip = fw::AudioClip::load("audio/win.wav");
  source_.reset(gameObject().addComponent<fw::AudioSource>());
  LevelSession& level = LevelSession::of(scene());
  level.onHeroReady(this, [this](const LevelSession::Hero& h) {
    if (!h.doll) return;
    std::vector<fw::GameObject*> parts;
    for (auto& p : h.doll->bodyParts)
      if (p) parts.push_back(p.get());
    // A doll without listed parts still gets a reporter, on the player object.
    if (parts.empty() && h.player) parts.push_back(h.player.get());
    for (fw::GameObject* p : parts) {
      auto* r = p->getComponent<HitReporter>();
      // An existing reporter is reused, since two on one part would report each touch twice.
      if (!r) r = p->addComponent<HitReporter>();
      r->feedback.reset(this);
    }
  });
  level.onFail(this, [this] {
    play(failClip, 1);
    shake(3, 0.45f);
    flash(kDeathColor, 0.5f);
    burst(heroAt_, 26, 7, kDeathSparks, 2);
  });
  level.onWin(this, [this] {
    fw::GameObject* exit = LevelSession::of(scene()).exit();
    fw::Vec2 at = exit ? exit->transform().position().xy() : transform().position().xy();
    play(winClip, 1);
    flash(kWinColor, 0.6f);
    burst(at, 30, 5, kWinColor, 2);
  });
}

void FallFeedback::hit(float speed, fw::Vec2 point) {
  // After a win or a death the body may go on tumbling; those knocks are ignored.
  if (LevelSession::of(scene()).outcome() != LevelSession::Outcome::Playing) return;
  if (speed > pending_) {
    pending_ = speed;
    pendingAt_ = point;
  }
}

void FallFeedback::play(const fw::AudioClip& clip, float volume) {
  if (source_ && clip) source_->playOneShot(clip, std::clamp(volume, 0.0f, 1.0f));
}

float FallFeedback::random01() {
  seed_ = seed_ * 1664525u + 1013904223u;
  // The top 24 bits fit a float exactly, so the result stays below 1: a shifted value of 8388608
  // gives 0.5.
  return float(seed_ >> 8) / float(1u << 24);
}

void FallFeedback::update() {
  const float dt = fw::Time::deltaTime();
  if (PlayerDoll* d = LevelSession::of(scene()).heroDoll(); d && d->isActiveAndEnabled()) {
    // The position is taken while the doll is enabled, so heroAt_ keeps the last place once it is
    // switched off.
    fw::GameObject* body = d->body ? d->body.get() : &d->gameObject();
    heroAt_ = body->transform().position().xy();
  }
  if (pending_ >= softHit) {
    double now = fw::Time::time();
    // The gap limits the sound alone; a hard hit inside it still shakes and sparks.
    if (lastSoundAt_ < 0 || now - lastSoundAt_ >= kSoundGap) {
      lastSoundAt_ = now;
      // Loudness runs from 0.15 at softHit to 1 at loudestHit. With the defaults, speed 9 gives k
      // = 6.5 / 13.5 = 0.48 and volume 0.56. The 0.01 floor avoids dividing by zero when the two
      // limits are equal.
      float k = std::clamp((pending_ - softHit) / std::max(0.01f, loudestHit - softHit), 0.0f, 1.0f);
      play(hitClip, 0.15f + 0.85f * k);
    }
    if (pending_ >= hardHit) {
      // Strength is measured again from hardHit: speed 9 gives shake 1 and 5 sparks at speed 3,
      // speed 16 gives shake 2 and 12 sparks at speed 6.
      float k = std::clamp((pending_ - hardHit) / std::max(0.01f, loudestHit - hardHit), 0.0f, 1.0f);
      shake(1 + k, shakeTime);
      burst(pendingAt_, 5 + int(k * 7), 3 + 3 * k, kSparkColor, 1);
    }
  }
  pending_ = 0;

  for (Spark& s : sparks_) {
    s.age += dt;
    if (!s.obj) continue;
    // Drag, with a floor at 0 so that a long frame stops a spark instead of reversing it. A frame
    // of 0.02 s keeps 93% of the speed.
    s.velocity = s.velocity * std::max(0.0f, 1 - 3.5f * dt);
    fw::Vec3 p = s.obj->transform().position();
    s.obj->transform().setPosition({p.x + s.velocity.x * dt, p.y + s.velocity.y * dt, p.z});
    if (fw::SpriteRenderer* r = s.sprite.get()) r->color.a = std::max(0.0f, 1 - s.age / s.life);
  }
  // Drops sparks whose object is already gone as well as those past their life, destroying the
  // object in the second case.
  std::erase_if(sparks_, [](Spark& s) {
    if (s.obj && s.age < s.life) return false;
    if (s.obj) fw::destroy(s.obj.get());
    return true;
  });
}

void FallFeedback::onDestroy() {
  // Sparks are created without a parent, so they would not go away together with this component's
  // object.
  for (Spark& s : sparks_)
    if (s.obj) fw::destroy(s.obj.get());
  sparks_.clear();
}

void FallFeedback::burst(fw::Vec2 at, int count, float speed, fw::Color color, float scale) {
  static const int layer = std::max(0, fw::Layers::byName("DontShadowCast"));
  for (int i = 0; i < count; ++i) {
    fw::GameObject* go = scene().createObject("HitSpark");
    go->setLayer(layer);
    go->transform().setPosition({at.x, at.y, kSparkDepth});
    auto* r = go->addComponent<fw::SpriteRenderer>();
    static const fw::Sprite spark("sprites/objects/spark.svg");
    r->sprite = spark;
    float size = (0.1f + 0.1f * random01()) * scale;
    r->size = {size, size};
    r->color = color;
    // A random direction over the full circle, at 40% to 100% of the given speed.
    float a = random01() * 6.2831853f, v = speed * (0.4f + 0.6f * random01());
    sparks_.push_back({fw::Ref<fw::GameObject>(go), fw::Ref<fw::SpriteRenderer>(r), fw::Vec2{std::cos(a), std::sin(a)} * v,
                       0.3f + 0.35f * random01(), 0});
  }
}

// Magnitude 1 is a hard knock; the offset scales with the camera's view.
void FallFeedback::shake(float magnitude, float seconds) {
  // Compares strength times remaining time. A death shake with 0.1 s left weighs 3 * 0.1 = 0.3, so
  // a hit of 1 * 0.22 is dropped, while one of 2 * 0.22 = 0.44 takes over.
  if (magnitude * seconds < shakeMagnitude_ * shakeLeft_) return;  // a bigger one is running
  shakeMagnitude_ = magnitude;
  shakeLeft_ = shakeLength_ = seconds;
  // A running shaker picks up the new values by itself. A second one could read a camera position
  // already shifted by the first and restore that.
  if (!shakeTask_.running()) shakeTask_ = startTask(shaker());
}

fw::Task FallFeedback::shaker() {
  while (shakeLeft_ > 0) {
    // Placed after every update of the frame, taken back once it is drawn: no component ever
    // reads the shaken position.
    fw::Camera* cam = fw::Camera::main(scene());
    fw::Ref<fw::GameObject> camObj(cam ? &cam->gameObject() : nullptr);
    float dt = fw::Time::deltaTime();
    drawnOffset_ = {};
    // With a zero time step the camera stays still and the remaining time is kept, so the shake
    // resumes afterwards.
    if (camObj && dt > 0) {
      shakeLeft_ -= dt;
      float k = std::max(0.0f, shakeLeft_ / std::max(0.01f, shakeLength_));
      // Fades linearly to 0. At orthographicSize 5 and magnitude 1 the offset starts at up to
      // about 0.06 units per axis.
      float amp = 0.012f * cam->orthographicSize * shakeMagnitude_ * k;
      drawnOffset_ = {(random01() * 2 - 1) * amp, (random01() * 2 - 1) * amp};
    }
    fw::Vec3 base = camObj ? camObj->transform().position() : fw::Vec3{};
    if (camObj) camObj->transform().setPosition(base + fw::Vec3(drawnOffset_, 0));
    co_await fw::endOfFrame();
    if (camObj) camObj->transform().setPosition(base);
    if (!camObj) break;
    co_await fw::nextFrame();
  }
  shakeLeft_ = 0;
  drawnOffset_ = {};
}

void FallFeedback::flash(fw::Color color, float seconds) {
  fw::GameObject* go = scene().createObject("FallFlash");
  auto* canvas = go->addComponent<fw::ui::Canvas>();
  canvas->sortOrder = kFlashOrder;
  fw::GameObject* tint = scene().createObject("Tint", &go->transform());
  auto* rt = tint->addComponent<fw::ui::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->size = {0, 0};
  auto* img = tint->addComponent<fw::ui::Image>();
  // The tint covers the whole canvas, so it must let taps through to the buttons below.
  img->raycastTarget = false;
  img->color = {color.r, color.g, color.b, 0};
  startTask(flasher(fw::Ref<fw::GameObject>(tint), color, seconds));
}

fw::Task FallFeedback::flasher(fw::Ref<fw::GameObject> tint, fw::Color color, float seconds) {
  float t = 0;
  while (tint && t < seconds) {
    // Up fast, down slowly.
    float p = t / seconds;
    // Peaks at 15% of the time, then falls to 0: for 0.5 s the peak, alpha 0.38, comes at 0.075 s.
    float a = p < 0.15f ? p / 0.15f : 1 - (p - 0.15f) / 0.85f;
    if (auto* img = tint->getComponent<fw::ui::Image>()) img->color = {color.r, color.g, color.b, 0.38f * a};
    // The minimum step lets the flash end even when game time stands still, after about 60 frames
    // for 0.5 s.
    t += std::max(fw::Time::deltaTime(), 1 / 120.0f);
    co_await fw::nextFrame();
  }
  // Destroys the parent canvas, which takes the tint with it.
  if (tint) fw::destroy(&tint->transform().parent()->gameObject());
}

void HitReporter::onCollisionEnter(const fw::Collision& c) {
  if (!feedback) return;
  // Triggers and the hero's own parts touching each other are no impacts. Without contact points,
  // the part's own position stands for the place of the hit.
  if ((c.collider && c.collider->isTrigger) || (c.otherCollider && c.otherCollider->isTrigger)) return;
  if (LevelSession::of(scene()).isHero(c.gameObject)) return;
  fw::Vec2 at = c.contacts.empty() ? transform().position().xy() : c.contacts.front().point;
  feedback->hit(c.relativeVelocity.length(), at);
}

}  // namespace fallwise
