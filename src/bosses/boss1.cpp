/*
 * Runs a boss that fires timed volleys and loses a life when goo bursts on it. update walks the
 * volley table row chosen by the lives left, and shoot hands each new bullet to Boss1Bullet::init,
 * which enters it in the boss's bulletCont. Collisions lead to bangGoo, then damage, which either
 * asks the spawner for another goo or ends the fight through beat. Bullets keep their own speed,
 * glow and pulsing face, kill the hero on contact and leave bulletCont when destroyed.
 */
#include "bosses/boss1.h"

#include <algorithm>
#include <cmath>

#include "bosses/boss_obj_spawn.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "objects/goo.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {

float now() { return float(fw::Time::time()); }

// The game clock adds up float frame steps, so a pause of exactly N frames can read a hair over
// its length; a volley needs the pause truly exceeded.
constexpr float kClockSlack = 1e-4f;

// Unsigned angle between two directions, degrees.
float angleBetween(fw::Vec3 a, fw::Vec3 b) {
  float la = a.length(), lb = b.length();
  // A zero vector has no direction, and dividing by its length would give NaN. The clamp below
  // guards acos in the same way against a cosine that rounding has pushed just past 1.
  if (la <= 0 || lb <= 0) return 0;
  float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * fw::kRad2Deg;
}

}  // namespace

FW_REGISTER(Boss1, fw::Component) {
  t.field("guns", &Boss1::guns);
  t.field("face", &Boss1::face);
  t.field("liveAnimNames", &Boss1::liveAnimNames);
  t.field("bullet", &Boss1::bullet);
  t.field("bulletSpeed", &Boss1::bulletSpeed);
  t.field("bangTemplate", &Boss1::bangTemplate);
  t.field("saverDisk", &Boss1::saverDisk);
  t.field("arrow", &Boss1::arrow);
  t.field("warnTime", &Boss1::warnTime);
  t.field("lastShootTime", &Boss1::lastShootTime);
  t.field("shootMapIndex", &Boss1::shootMapIndex);
  t.field("doll", &Boss1::doll);
  t.field("gooSpawner", &Boss1::gooSpawner);
  t.field("canBang", &Boss1::canBang);
  t.field("_lives", &Boss1::_lives);
  t.message("damage", &Boss1::damage);
  t.message("ConnectSpawn", &Boss1::ConnectSpawn);
}

// One row per life, each step being the pause before a volley and the guns that fire in it. The
// number of rows is also the number of starting lives, so another row means another life. With 3
// rows, 3 lives use row 0, 2 lives row 1 and 1 life row 2.
const std::vector<std::vector<Boss1::ShootMap>>& Boss1::seqs() {
  static const std::vector<std::vector<ShootMap>> table = {
      {{3.0f, {0, 2}}, {3.0f, {1, 3}}},
      {{2.0f, {0, 3}}, {2.0f, {1, 2}}},
      {{1.0f, {0}}, {1.0f, {1}}, {1.0f, {2}}, {1.0f, {3}}},
  };
  return table;
}

void Boss1::awake() {
  _lives = int(seqs().size());
  // Counts as a volley just fired, so the first real one waits its full pause.
  lastShootTime = now();
  if (face) faceAnim.reset(face->getComponent<fw::SkeletonAnimation>());
  showFace();
  lightWarnings(nullptr);
  LevelSession& level = LevelSession::of(scene());
  level.onStarted(this, [this](LevelManager& m) { m.setBoss(&gameObject()); });
  level.onHeroReady(this, [this](const LevelSession::Hero& h) { doll = h.doll; });
}

const std::vector<Boss1::ShootMap>& Boss1::row() const {
  const auto& s = seqs();
  // With no lives left the plain difference would be 3, one past the end, so it is held at the
  // last row.
  int r = std::clamp(int(s.size()) - _lives, 0, int(s.size()) - 1);
  return s[size_t(r)];
}

bool Boss1::gameEnded() const {
  LevelManager* lm = LevelSession::of(scene()).manager();
  return lm && lm->isGameEnded();
}

void Boss1::showFace() {
  if (!faceAnim) return;
  // Names are indexed by lives left, so entry 0 is the beaten face. With no name for a count, the
  // current animation goes on.
  if (_lives >= 0 && size_t(_lives) < liveAnimNames.size()) faceAnim->setAnimation(liveAnimNames[size_t(_lives)], true);
}

float Boss1::sinceLastVolley() const { return now() - lastShootTime; }

// The lives have to be set first, because the step is wrapped to the length of their row. The
// double remainder copes with negative steps: -1 in a row of 4 gives -1, then 3.
void Boss1::restoreSchedule(int step, float sinceLast) {
  const auto& r = row();
  shootMapIndex = ((step % int(r.size())) + int(r.size())) % int(r.size());
  lastShootTime = now() - std::max(0.0f, sinceLast);
}

// Sets the count without the shake, disk and new goo that damage brings. Reaching 0 still ends the
// fight, but only once.
void Boss1::setLives(int l) {
  _lives = std::clamp(l, 0, int(seqs().size()));
  showFace();
  if (_lives == 0 && !beaten_) beat();
}

// The first child of a gun is its warning light. A null step turns the lights off, and setActive
// is called only where the state changes.
void Boss1::lightWarnings(const ShootMap* next) {
  for (size_t g = 0; g < guns.size(); ++g) {
    fw::GameObject* gun = guns[g].get();
    if (!gun || gun->transform().childCount() == 0) continue;
    bool on = next && std::find(next->guns.begin(), next->guns.end(), int(g)) != next->guns.end();
    fw::GameObject& light = gun->transform().child(0)->gameObject();
    if (light.activeSelf() != on) light.setActive(on);
  }
}

void Boss1::update() {
  if (_lives <= 0) return;
  const auto& r = row();
  // The index carries over when the lives change, and the new row may be shorter: index 3 from the
  // four-step row becomes 1 in a row of two.
  shootMapIndex %= int(r.size());
  const ShootMap& step = r[size_t(shootMapIndex)];
  float elapsed = now() - lastShootTime;
  bool ended = gameEnded();
  if (elapsed - step.timeBefore > kClockSlack && !ended) {
    // Moved on before firing, so the warning check below already looks at the following step. The
    // step reference still points to the volley that is due now.
    shootMapIndex = (shootMapIndex + 1) % int(r.size());
    for (int g : step.guns)
      if (g >= 0 && size_t(g) < guns.size() && guns[size_t(g)]) shoot(guns[size_t(g)].get());
    lastShootTime = now();
    elapsed = 0;
  }
  const ShootMap& next = r[size_t(shootMapIndex)];
  // With a pause of 3 s and a warnTime of 0.5, for example, the lights of the next guns come on
  // after 2.5 s.
  lightWarnings(!ended && warnTime > 0 && elapsed > next.timeBefore - warnTime ? &next : nullptr);
}

void Boss1::shoot(fw::GameObject* source) {
  if (!source || !bullet) return;
  fw::Transform& t = source->transform();
  fw::GameObject* b = scene().instantiate(bullet, t.position(), t.rotation());
  if (!b) return;
  // A gun fires along its own local up, so turning the gun aims it.
  fw::Vec2 dir = t.transformDirection({0, 1});
  auto* bb = b->getComponent<Boss1Bullet>();
  if (!bb) bb = b->addComponent<Boss1Bullet>();
  LevelManager* lm = LevelSession::of(scene()).manager();
  bb->init(this, fw::Vec3(dir * bulletSpeed, 0), lm ? lm->playerDoll.get() : nullptr, kBulletLife);
}

void Boss1::knockHero() {
  if (!doll) return;
  fw::Rigidbody* rb = doll->getMainRigidbody();
  if (!rb) return;
  fw::Vec2 d = (rb->position() - transform().position().xy()).normalized();
  rb->addForce(d * kKnockForce);
}

// Goo can arrive in two ways: a connected goo touches the boss itself, or a part of the hero does
// while the hero carries goo. A hero without goo is only pushed away.
void Boss1::onCollisionEnter(const fw::Collision& c) {
  if (!c.gameObject) return;
  if (Goo* g = c.gameObject->getComponent<Goo>(); g && g->connected()) {
    bangGoo(g);
    return;
  }
  if (gameEnded() || !doll) return;
  if (!doll->isComponent(c.gameObject)) return;
  PlayerEvents* ev = doll->eventManager.get();
  if (ev && ev->containGoo()) {
    bangGoo(ev->getAnyGoo());
    return;
  }
  knockHero();
}

// canBang is cleared before anything else happens, so further contacts within kBangGuard cost no
// second life.
void Boss1::bangGoo(Goo* goo) {
  if (!canBang || !goo || beaten_) return;
  canBang = false;
  startTask(restoreBanger());
  if (bangTemplate) {
    if (fw::GameObject* bang = scene().instantiate(bangTemplate, goo->transform().position(), 0))
      scene().destroy(bang, kBangLife);
  }
  damage();
  scene().destroy(&goo->gameObject());
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->shakeAll(kShake);
  knockHero();
}

fw::Task Boss1::restoreBanger() {
  co_await fw::wait(kBangGuard);
  canBang = true;
}

// Can also arrive as a message, and then the canBang guard does not apply. Going from 2 lives to 1
// brings the disk and a new goo; going from 1 to 0 calls beat, unless the game has already ended.
void Boss1::damage() {
  if (_lives <= 0) return;
  --_lives;
  showFace();
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->shakeAll(kShake);
  if (_lives != 0 || gameEnded()) {
    if (saverDisk) saverDisk->setActive(true);
    if (gooSpawner) gooSpawner->spawn();
    return;
  }
  beat();
}

void Boss1::beat() {
  // Set first, so that setLives and bangGoo do nothing more to a boss already beaten.
  beaten_ = true;
  lightWarnings(nullptr);
  if (arrow) arrow->sendMessage("run");
  for (fw::Collider* col : getComponents<fw::Collider>()) scene().destroy(col);
  // Walks a copy, because a destroyed bullet calls forgetBullet on this boss and the map may
  // change during the loop.
  auto bullets = bulletCont;
  for (auto& [id, b] : bullets)
    if (b) scene().destroy(b.get());
  bulletCont.clear();
}

void Boss1::ConnectSpawn(BossObjSpawn* sp) {
  if (!sp) return;
  gooSpawner.reset(sp);
  // Installed before the first spawn, so that the first goo gets the high break force and the
  // activator too. It captures nothing and so does not depend on this boss staying alive.
  sp->initFun = [](fw::GameObject* o) {
    if (!o) return;
    if (auto* g = o->getComponent<Goo>()) g->breakForce = 99999;
    o->addComponent<GooActivator>();
  };
  sp->spawn();
}

// ---- bullet ------------------------------------------------------------------------------------

FW_REGISTER(Boss1Bullet, fw::Component) {
  t.field("scaleSpeed", &Boss1Bullet::scaleSpeed);
  t.field("maxDSize", &Boss1Bullet::maxDSize);
  t.field("vecWhenLeft", &Boss1Bullet::vecWhenLeft);
  t.field("vecWhenRight", &Boss1Bullet::vecWhenRight);
  t.field("zVector", &Boss1Bullet::zVector);
  t.field("player", &Boss1Bullet::player);
  t.field("speed", &Boss1Bullet::speed);
  t.field("born", &Boss1Bullet::born);
  t.field("lifeTime", &Boss1Bullet::lifeTime);
  t.field("lightObject", &Boss1Bullet::lightObject);
  t.field("face", &Boss1Bullet::face);
}

void Boss1Bullet::awake() {
  rigid.reset(getComponent<fw::Rigidbody>());
  if (transform().childCount() == 0) return;
  fw::Transform* f = transform().child(0);
  // The face stays upright and pulses on its own; it only follows the bullet's place.
  fw::Vec3 at = f->position();
  // Changing the parent can move the face, so its place is read before and put back after. No
  // longer a child, it does not go away with the bullet and onDestroy has to remove it.
  f->setParent(transform().parent());
  f->setPosition(at);
  f->setRotation(0);
  face.reset(&f->gameObject());
  faceScale = faceMidScale = f->localScale().x;
}

float Boss1Bullet::age() const { return now() - born; }

void Boss1Bullet::init(Boss1* boss, fw::Vec3 velocity, PlayerDoll* ballObj, float time) {
  cont_.reset(boss);
  if (boss) boss->bulletCont[gameObject().instanceId()] = fw::Ref<fw::GameObject>(&gameObject());
  player.reset(ballObj);
  born = now();
  lifeTime = time;
  speed = fw::Vec2(velocity.x, velocity.y).length();
  // Covers a call that comes before awake has found the body.
  if (!rigid) rigid.reset(getComponent<fw::Rigidbody>());

  float len = velocity.length();
  fw::Vec3 d = len > 0 ? velocity / len : fw::Vec3{0, 1, 0};
  // Turned about zVector so that the bullet's local up runs along its flight.
  float sign = zVector.z < 0 ? -1.0f : 1.0f;
  // angleBetween yields only 0 to 180 degrees and cannot tell left from right, so each side has
  // its own reference vector and the right side adds half a turn.
  float angle = d.x < 0 ? angleBetween(vecWhenLeft, d) : angleBetween(vecWhenRight, d) + 180;
  transform().setLocalRotation(sign * angle);
  if (rigid) rigid->setVelocity({velocity.x, velocity.y});

  // The glow is a separate object that update moves along and onDestroy removes.
  fw::GameObject* glow = scene().createObject("BulletGlow");
  auto* pl = glow->addComponent<fw::PointLight>();
  pl->color = {1, 0, 0, 1};
  pl->range = kGlowRange;
  pl->intensity = kGlow;
  fw::Vec3 p = transform().position();
  glow->transform().setPosition({p.x, p.y, kGlowDepth});
  lightObject.reset(glow);
}

void Boss1Bullet::update() {
  fw::Vec3 p = transform().position();
  if (face) face->transform().setPosition({p.x, p.y, face->transform().position().z});
  if (rigid && speed > 0) {
    fw::Vec2 v = rigid->velocity();
    // Bounces change the speed, so it is set back to the launch speed while the direction is kept.
    // A body almost at rest has no usable direction and is left alone.
    if (v.sqrLength() > 1e-8f) rigid->setVelocity(v.normalized() * speed);
  }
  if (lightObject) {
    auto* pl = lightObject->getComponent<fw::PointLight>();
    // Fades in a straight line with age: half of kGlow at half the lifetime, and 0 from its end
    // on.
    if (pl) pl->intensity = lifeTime > 0 ? std::max(0.0f, 1 - age() / lifeTime) * kGlow : 0;
    lightObject->transform().setPosition({p.x, p.y, kGlowDepth});
  }
  // Runs up and down between faceMidScale - maxDSize and faceMidScale + maxDSize. Overshoot is cut
  // to the limit before turning, so a long frame cannot leave the scale stuck outside.
  faceScale += fw::Time::deltaTime() * scaleSpeed * faceScaleWay;
  if (faceScale > faceMidScale + maxDSize) {
    faceScale = faceMidScale + maxDSize;
    faceScaleWay = -1;
  } else if (faceScale < faceMidScale - maxDSize) {
    faceScale = faceMidScale - maxDSize;
    faceScaleWay = 1;
  }
  if (face) face->transform().setLocalScale({faceScale, faceScale, 1});
}

void Boss1Bullet::onCollisionEnter(const fw::Collision& c) {
  LevelSession& level = LevelSession::of(scene());
  LevelManager* lm = level.manager();
  if (lm && lm->isGameEnded()) {
    scene().destroy(&gameObject());
    return;
  }
  // The collider may sit on a different object from the one reported, so both are checked.
  bool hero = level.isHero(c.gameObject) || (c.collider && level.isHero(&c.collider->gameObject()));
  if (hero) {
    level.heroKilled();
    scene().destroy(&gameObject());
    return;
  }
  // Age alone does not end a bullet in flight; an old one goes at its next contact, while a
  // younger one bounces on.
  if (age() > lifeTime) scene().destroy(&gameObject());
}

void Boss1Bullet::onDestroy() {
  // The boss may be gone before its bullets, so the reference is checked first.
  if (Boss1* b = cont_.get()) b->forgetBullet(gameObject().instanceId());
  if (lightObject) scene().destroy(lightObject.get());
  if (face) scene().destroy(face.get());
}

}  // namespace fallwise
