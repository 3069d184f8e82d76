/*
 * Runs a boss fight as a set of cooperating components, with the shared flags activated, lazerOn
 * and immortal deciding what is live at any moment. Set-up in awake attaches a Face to the body
 * and a Cannon to each cannon, and the panels get their Control once the hero is ready. Collisions
 * and triggers then arrive at Face and Control, which call disorient or bombTouch on the boss.
 * Those switch the flags at once and start timed tasks that switch them back, so a newer event
 * first stops the activator task left by an older one. Face and Cannon read the flags every frame,
 * and the last life hands over to winRoutine, which ends the level.
 */
#include "bosses/boss2.h"

#include <array>
#include <cmath>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "hero/player_doll.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {

// Degrees to radians (pi / 180). Angles are kept in degrees here, while std::cos and std::sin take
// radians.
constexpr float kRadians = 0.017453292519943295f;

fw::Vec2 flat(fw::Vec3 v) { return {v.x, v.y}; }

// The collider belongs to the hero (its own object or its body's).
bool heroCollider(LevelSession& level, const fw::Collider* c) {
  if (!c) return false;
  if (level.isHero(&c->gameObject())) return true;
  fw::Rigidbody* rb = c->attachedRigidbody();
  return rb && level.isHero(&rb->gameObject());
}

void play(const fw::Ref<fw::SkeletonAnimation>& anim, const std::string& name) {
  // A name the skeleton lacks is skipped, so the animation already playing stays.
  if (anim && anim->hasAnimation(name)) anim->setAnimation(name, true);
}

void describeFace(fw::TypeBuilder<Boss2::Face>& t) {
  t.field("parent", &Boss2::Face::parent);
  t.field("doll", &Boss2::Face::doll);
  t.field("rigid", &Boss2::Face::rigid);
}

void describeCannon(fw::TypeBuilder<Boss2::Cannon>& t) {
  t.field("boss", &Boss2::Cannon::boss);
  t.field("parent", &Boss2::Cannon::parent);
  t.field("radius", &Boss2::Cannon::radius);
  t.field("curAng", &Boss2::Cannon::curAng);
  t.field("speed", &Boss2::Cannon::speed);
  t.field("lazer", &Boss2::Cannon::lazer);
  t.field("player", &Boss2::Cannon::player);
  t.field("particSrc", &Boss2::Cannon::particSrc);
  t.field("free", &Boss2::Cannon::free);
  t.field("phys", &Boss2::Cannon::phys);
}

void describeControl(fw::TypeBuilder<Boss2::Control>& t) {
  t.field("doll", &Boss2::Control::doll);
  t.field("parent", &Boss2::Control::parent);
  t.field("light", &Boss2::Control::light);
  t.field("active", &Boss2::Control::active);
  t.message("activate", &Boss2::Control::activate);
  t.message("deactivate", &Boss2::Control::deactivate);
}

}  // namespace

// The nested types are registered by hand: their scene names keep the dot of their nesting.
#define BOSS2_NESTED(T, NAME, DESCRIBE)                                                          \
  const fw::TypeInfo& Boss2::T::staticType() {                                                   \
    static const fw::TypeInfo info = fw::TypeBuilder<Boss2::T>::build(NAME, &fw::Component::staticType(), &DESCRIBE); \
    return info;                                                                                 \
  }                                                                                              \
  const fw::TypeInfo& Boss2::T::typeInfo() const { return staticType(); }                        \
  [[maybe_unused]] static const bool boss2##T##Registered = (fw::TypeRegistry::add(Boss2::T::staticType()), true);

// Each use defines the type's info and adds it to the registry during static initialisation. The
// info is a function-local static, built on first use, so the order in which types register does
// not matter.
BOSS2_NESTED(Face, "Boss2.Face", describeFace)
BOSS2_NESTED(Cannon, "Boss2.Cannon", describeCannon)
BOSS2_NESTED(Control, "Boss2.Control", describeControl)
#undef BOSS2_NESTED

FW_REGISTER(Boss2, fw::Component) {
  t.field("bangTemplate", &Boss2::bangTemplate);
  t.field("controls", &Boss2::controls);
  t.field("body", &Boss2::body);
  t.field("cannons", &Boss2::cannons);
  t.field("cannonRad", &Boss2::cannonRad);
  t.field("moveForce", &Boss2::moveForce);
  t.field("lazerTemplate", &Boss2::lazerTemplate);
  t.field("lazerEndTemplate", &Boss2::lazerEndTemplate);
  t.field("particleTemplate", &Boss2::particleTemplate);
  t.field("trajectory", &Boss2::trajectory);
  t.field("faceAnim", &Boss2::faceAnim);
  t.field("lifeBar", &Boss2::lifeBar);
  t.field("deadParts", &Boss2::deadParts);
  t.field("lazerSpeed", &Boss2::lazerSpeed);
  t.field("saverDisk", &Boss2::saverDisk);
  t.field("lastUsedPanel", &Boss2::lastUsedPanel);
  t.field("cannonsBeh", &Boss2::cannonsBeh);
  t.field("srcPos", &Boss2::srcPos);
  t.field("activated", &Boss2::activated);
  t.field("lazerOn", &Boss2::lazerOn);
  t.field("immortal", &Boss2::immortal);
  t.field("rigid", &Boss2::rigid);
  t.field("stayPoints", &Boss2::stayPoints);
  t.field("_lives", &Boss2::_lives);
  t.field("barAnims", &Boss2::barAnims);
  t.field("sparks", &Boss2::sparks);
  // Messages are found by these strings, so renaming a method must leave its string alone or
  // senders no longer reach it.
  t.message("bombTouch", &Boss2::bombTouch);
  t.message("disorient", &Boss2::disorient);
  t.message("playerTouch", &Boss2::playerTouch);
  t.message("stopBleed", &Boss2::stopBleed);
  t.message("setLives", &Boss2::setLives);
}

// ---- the boss -----------------------------------------------------------------------------------

void Boss2::awake() {
  rigid.reset(getComponent<fw::Rigidbody>());
  if (body) {
    Face* face = body->getComponent<Face>();
    if (!face) face = body->addComponent<Face>();
    face->parent = this;
  }
  // cannonsBeh keeps one slot per entry of cannons, empty for a missing one, so the indexes match
  // and the others keep their places. With four cannons the start angles are 0, 90, 180 and 270.
  const size_t n = cannons.size();
  cannonsBeh.clear();
  for (size_t i = 0; i < n; ++i) {
    fw::GameObject* c = cannons[i].get();
    if (!c) {
      cannonsBeh.emplace_back();
      continue;
    }
    // Taken out of its parent because Cannon::update sets a local rotation meant as a world one; a
    // turning parent would swing the beam away from its ray.
    c->transform().setParent(nullptr, true);
    Cannon* beh = c->addComponent<Cannon>();
    beh->boss = this;
    if (lazerTemplate) beh->lazer = scene().instantiate(lazerTemplate);
    fw::GameObject* end = lazerEndTemplate ? scene().instantiate(lazerEndTemplate) : nullptr;
    beh->putOn(body.get(), cannonRad, 360.0f / float(n) * float(i), speedFor(3), end);
    cannonsBeh.emplace_back(beh);
  }
  // The spring's first target is where the boss stands, so it holds its place until
  // changePosRoutine picks another point.
  srcPos = transform().position();
  LevelSession& level = LevelSession::of(scene());
  level.onStarted(this, [this](LevelManager& m) { m.setBoss(&gameObject()); });
  // The hero may be ready later than this set-up, so everything that needs him is filled in from
  // the callback. Until then a beam cannot kill and a panel does nothing.
  level.onHeroReady(this, [this](const LevelSession::Hero& h) {
    for (auto& c : cannonsBeh)
      if (c) c->player = h.doll;
    if (body)
      if (Face* face = body->getComponent<Face>()) face->doll = h.doll;
    setUpPanels(h.doll.get());
  });
  // The positions are copied out before the marker object is destroyed, since its children go with
  // it.
  if (trajectory) {
    stayPoints.clear();
    for (fw::Transform* ch : trajectory->transform().children()) stayPoints.push_back(ch->position());
    scene().destroy(trajectory.get());
    trajectory.reset();
  }
  // Every mark starts clear, so a restorePanels call counts only when it comes after this.
  pendingDark_.assign(controls.size(), false);
  showBar();
}

void Boss2::setUpPanels(PlayerDoll* doll) {
  for (size_t i = 0; i < controls.size(); ++i) {
    fw::GameObject* panel = controls[i].get();
    if (!panel) continue;
    Control* c = panel->getComponent<Control>();
    if (!c) c = panel->addComponent<Control>();
    c->parent = this;
    c->doll = doll;
    // A panel darkened by restorePanels before its Control existed gets its dark state here.
    if (i < pendingDark_.size() && pendingDark_[i]) c->deactivate();
  }
}

void Boss2::update() {
  if (!activated || !rigid) return;
  // Nine tenths of the speed is dropped each frame before the pull is added; without this damping
  // the spring would swing the body back and forth past its target.
  rigid->setVelocity(rigid->velocity() * 0.1f);
  // A spring: the pull grows with the distance to the target point.
  rigid->addForce((flat(srcPos) - flat(transform().position())) * moveForce);
}

float Boss2::speedFor(int l) const {
  if (lazerSpeed.empty()) return 0;
  // Three or more lives use entry 0, two use entry 1, anything lower entry 2. The index is then
  // held to the last entry: with only {30, 45}, one life gives 45.
  size_t i = l >= 3 ? 0 : l == 2 ? 1 : 2;
  return lazerSpeed[std::min(i, lazerSpeed.size() - 1)];
}

void Boss2::setCannonSpeeds(float s) {
  for (auto& c : cannonsBeh)
    if (c) c->speed = s;
}

void Boss2::showBar() {
  // The lives count is the index into barAnims, so that list must run from beaten to full. A count
  // outside it leaves the bar unchanged.
  if (_lives >= 0 && size_t(_lives) < barAnims.size()) play(lifeBar, barAnims[size_t(_lives)]);
}

void Boss2::disorient() {
  if (immortal) return;
  activated = false;
  lazerOn = false;
  // Stopping the earlier wait makes a second disorientation start the full time again.
  // lastUsedPanel is kept, so the panel that began it still lights at the end.
  activator.stop();
  play(faceAnim, "damage");
  activator = startTask(activateAgain());
}

fw::Task Boss2::activateAgain() {
  co_await fw::wait(kDisorientTime);
  // The last hit does not stop a wait already running, so this can wake during the death sequence;
  // the check keeps a beaten boss from moving and firing again.
  if (_lives > 0) {
    activated = true;
    lazerOn = true;
  }
  activator = {};
  if (Control* panel = lastUsedPanel.get()) {
    panel->activate();
    lastUsedPanel.reset();
  }
}

void Boss2::bombTouch() {
  // A body already dying takes no more hits (the death sequence runs once).
  if (_lives <= 0) return;
  --_lives;
  showBar();
  if (_lives <= 0) {
    fw::Log::line("DEAD");
    activated = false;
    lazerOn = false;
    startTask(winRoutine());
    return;
  }
  if (saverDisk) saverDisk->setActive(true);
  // The one-second timer restarts with each hit, while a bleed already running is left alone, so a
  // quick second hit prolongs the sparks without doubling them.
  colorer.stop();
  if (!bleeder.running()) bleeder = startTask(bleed());
  colorer = startTask(colorerRoutine());
  // Cancels a pending activateAgain, which would otherwise light the used panel; restoreAfterBoom
  // then takes over the same handle.
  activator.stop();
  activator = startTask(restoreAfterBoom());
}

fw::Task Boss2::restoreAfterBoom() {
  immortal = true;
  // The spring and the righting of the body come back at once, but lasers that were off stay off
  // until the recovery ends.
  activated = true;
  lastUsedPanel.reset();
  co_await fw::wait(kRecoverTime);
  immortal = false;
  lazerOn = true;
  // changePosRoutine loops on, so hopping_ makes sure that only one copy is started, whether from
  // here or from setLives.
  if (_lives == 1 && !hopping_) {
    hopping_ = true;
    startTask(changePosRoutine());
  }
  if (_lives <= 2) setCannonSpeeds(speedFor(_lives));
  activator = {};
}

fw::Task Boss2::colorerRoutine() {
  co_await fw::wait(1.0);
  // If the last life went during the wait, the face and sparks are left to the death sequence.
  if (_lives > 0) {
    play(faceAnim, "idle");
    stopBleed();
  }
  colorer = {};
}

fw::Task Boss2::bleed() {
  stopBleed();
  if (particleTemplate)
    for (int i = 0; i < 4; ++i)
      if (fw::GameObject* s = scene().instantiate(particleTemplate, &transform())) sparks.emplace_back(s);
  static constexpr std::array<fw::Vec3, 4> kAt{{{2, 2, -0.1f}, {2, -2, -0.1f}, {-2, 2, -0.1f}, {-2, -2, -0.1f}}};
  // Puts the sparks back at their four corners each frame. The loop has no end of its own;
  // stopBleed ends it.
  for (;;) {
    for (size_t i = 0; i < sparks.size() && i < kAt.size(); ++i)
      if (sparks[i]) sparks[i]->transform().setLocalPosition(kAt[i]);
    co_await fw::nextFrame();
  }
}

void Boss2::stopBleed() {
  // The task is stopped before its sparks are destroyed, so it cannot go on placing them.
  if (bleeder.running()) bleeder.stop();
  bleeder = {};
  for (auto& s : sparks)
    if (s) scene().destroy(s.get());
  sparks.clear();
}

fw::Task Boss2::changePosRoutine() {
  for (;;) {
    if (stayPoints.empty()) co_return;
    const fw::Vec3 pt = stayPoints[size_t(fw::Random::range(0, int(stayPoints.size())))];
    // The current target is no hop. Waiting a frame before the next draw matters: with a single
    // stay point equal to srcPos, a plain retry would loop forever and freeze the game.
    if (pt == srcPos) {
      co_await fw::nextFrame();
      continue;
    }
    fw::Vec2 from = flat(transform().position());
    fw::Vec2 dir = flat(pt) - from;
    bool blocked = false;
    if (fw::PhysicsWorld* world = fw::PhysicsWorld::of(&scene())) {
      float d = dir.length();
      // Only a wall nearer than the point blocks the hop: with the point 4 away, a wall at 6 is
      // ignored.
      for (const fw::RaycastHit& hit : world->raycastAll(from, dir))
        if (hit.collider && hit.collider->gameObject().compareTag("Wall") && hit.distance < d) blocked = true;
    }
    if (blocked) {
      co_await fw::nextFrame();
      continue;
    }
    // Only the target changes; the spring in update does the moving. While activated is false a
    // new target therefore has no effect, which also keeps a beaten boss still.
    srcPos = pt;
    co_await fw::wait(kHopTime);
  }
}

fw::Task Boss2::winRoutine() {
  co_await fw::wait(1.0);
  for (float size : {3.5f, 1.7f, 1.7f}) {
    if (bangTemplate) {
      fw::Vec3 at = transform().position() + fw::Vec3(fw::Random::range(-1.0f, 1.0f), fw::Random::range(-1.0f, 1.0f), -0.1f);
      if (fw::GameObject* b = scene().instantiate(bangTemplate, at, 0)) {
        b->transform().setLocalScale(b->transform().localScale() * size);
        scene().destroy(b, 1);
      }
    }
    co_await fw::wait(0.03);
  }
  if (faceAnim) scene().destroy(&faceAnim->gameObject());
  if (lifeBar) scene().destroy(&lifeBar->gameObject());
  if (auto* circle = getComponent<fw::CircleCollider>()) scene().destroy(circle);
  for (auto& c : cannonsBeh)
    if (c) c->makeBody();
  std::vector<std::pair<fw::Ref<fw::Rigidbody>, fw::Vec2>> flung;
  for (const fw::Prefab& part : deadParts) {
    if (!part) continue;
    // The same random pair sets place and push, so debris flies away from the centre: (2, -1)
    // lands at offset (3, -1.5) and is pushed by (200, -100).
    float rx = fw::Random::range(-3.0f, 3.0f), ry = fw::Random::range(-3.0f, 3.0f);
    fw::Vec3 at = transform().position() + fw::Vec3(rx, ry, 0) * 1.5f;
    float turn = float(fw::Random::range(0, 359));
    if (fw::GameObject* d = scene().instantiate(part, at, turn)) {
      d->addComponent<GraviObject>();
      flung.emplace_back(d->getComponent<fw::Rigidbody>(), fw::Vec2{rx, ry} * 100.0f);
    }
  }
  co_await fw::wait(0.1);
  // The references are checked again after the wait, as a part may be gone by then or never have
  // had a rigid body.
  for (auto& [rb, force] : flung)
    if (rb) rb->addForce(force);
  co_await fw::wait(5.0);
  LevelSession& level = LevelSession::of(scene());
  // A hero who died meanwhile stays dead.
  if (level.outcome() == LevelSession::Outcome::Playing) level.heroReachedExit();
}

void Boss2::setLives(int l) {
  // Sets the count directly, without the disk, sparks or recovery of a hit, then brings the bar,
  // hopping and orbit speed into line with it.
  _lives = l;
  lazerOn = true;
  immortal = false;
  showBar();
  if (_lives == 1 && !hopping_) {
    hopping_ = true;
    startTask(changePosRoutine());
  }
  setCannonSpeeds(speedFor(_lives));
}

std::vector<bool> Boss2::panelStates() const {
  std::vector<bool> lit;
  for (size_t i = 0; i < controls.size(); ++i) {
    Control* c = controls[i] ? controls[i]->getComponent<Control>() : nullptr;
    // A panel without a Control answers from its pending mark, so a saved state stays right even
    // before the hero is ready.
    lit.push_back(c ? c->isActive() : !(i < pendingDark_.size() && pendingDark_[i]));
  }
  return lit;
}

void Boss2::restorePanels(const std::vector<bool>& lit) {
  pendingDark_.resize(controls.size(), false);
  // Panels beyond the end of lit are left alone, and a true entry never relights a dark panel.
  // With {true, false} and three panels, only the second changes.
  for (size_t i = 0; i < controls.size() && i < lit.size(); ++i) {
    if (lit[i]) continue;
    pendingDark_[i] = true;
    if (Control* c = controls[i] ? controls[i]->getComponent<Control>() : nullptr) c->deactivate();
  }
}

// ---- the face -----------------------------------------------------------------------------------

void Boss2::Face::awake() { rigid.reset(getComponent<fw::Rigidbody>()); }

void Boss2::Face::update() {
  if (!parent || !parent->activated || !rigid) return;
  // Brings the rotation into the range above -180 up to 180, so the torque turns the body the
  // short way: 350 becomes -10 and is pushed up by 10 degrees' worth, not back through 350.
  float z = std::fmod(transform().rotation(), 360.0f);
  if (z < 0) z += 360;
  float a = z > 180 ? z - 360 : z;
  rigid->setAngularVelocity(rigid->angularVelocity() * 0.5f);
  rigid->addTorque(a * -kRightingTorque * fw::Time::deltaTime());
}

void Boss2::Face::onCollisionEnter(const fw::Collision& c) {
  Boss2* boss = parent.get();
  if (!boss || !c.gameObject) return;
  fw::GameObject* other = c.gameObject;
  // During recovery a bomb falls through to the checks below and is not used up. Otherwise it is
  // switched off after the hit, so one bomb cannot cost two lives.
  if (other->compareTag("deadTrigger") && !boss->immortal) {
    fw::Vec3 at = other->transform().position();
    boss->bombTouch();
    if (boss->bangTemplate)
      if (fw::GameObject* b = scene().instantiate(boss->bangTemplate, at, 0)) scene().destroy(b, 1);
    other->setActive(false);
    return;
  }
  LevelSession& level = LevelSession::of(scene());
  if (level.isHero(other) || heroCollider(level, c.collider)) {
    boss->playerTouch();
    return;
  }
  if (c.collider && c.collider->gameObject().compareTag("Bullet")) boss->disorient();
}

// ---- the cannons --------------------------------------------------------------------------------

void Boss2::Cannon::putOn(fw::GameObject* par, float rad, float ang, float sp, fw::GameObject* psrc) {
  parent = par;
  radius = rad;
  curAng = ang;
  speed = sp;
  particSrc = psrc;
  // phys is still empty on this first call, so update only fetches it and hides the beam; the
  // cannon takes its orbit place on a later frame.
  update();
  if (particSrc) particSrc->setActive(false);
}

bool Boss2::Cannon::beamShown() const { return lazer && lazer->activeSelf(); }

void Boss2::Cannon::show(bool beam, bool end) {
  // setActive is called only on a real change, since update comes through here every frame.
  if (lazer && lazer->activeSelf() != beam) lazer->setActive(beam);
  if (particSrc && particSrc->activeSelf() != end) particSrc->setActive(end);
}

void Boss2::Cannon::makeBody() {
  if (free) return;
  if (auto* poly = getComponent<fw::PolygonCollider>()) poly->setEnabled(true);
  if (!getComponent<fw::Rigidbody>()) gameObject().addComponent<fw::Rigidbody>()->setMass(0.5f);
  if (!getComponent<GraviObject>()) gameObject().addComponent<GraviObject>();
  // From here update no longer places the cannon, leaving its motion to the physics. The flag also
  // makes a second call do nothing.
  free = true;
  show(false, false);
}

void Boss2::Cannon::update() {
  LevelSession& level = LevelSession::of(scene());
  // Until physics is active the cannon neither moves nor fires, and a newly fetched controller is
  // first tested on the next update.
  if (!phys || !phys->isActive()) {
    phys = level.physics();
    show(false, false);
    return;
  }
  if (free || !parent) return;
  curAng += fw::Time::deltaTime() * speed;
  const float a = curAng * kRadians;
  const fw::Vec2 dir{std::cos(a), std::sin(a)};
  fw::Vec3 centre = parent->transform().position();
  transform().setPosition(centre + fw::Vec3(dir, 0) * radius);
  // A cannon's own up axis points along the beam: at orbit angle 0 it sits to the right of the
  // centre and is turned by -90. The orbit goes on even while the lasers are off.
  transform().setLocalRotation(curAng - 90);
  if (!boss || !boss->lazerOn) {
    show(false, false);
    return;
  }
  const fw::Vec2 from = flat(transform().position());
  fw::RaycastHit hit;
  if (fw::PhysicsWorld* world = fw::PhysicsWorld::of(&scene())) hit = world->raycast(from, dir);
  if (player && hit && heroCollider(level, hit.collider)) level.heroKilled();
  // Nothing to splash on in an open level.
  show(true, bool(hit));
  end_ = hit ? hit.point : from + dir * kNoHitLength;
  // The beam object is centred halfway and stretched along its height, so its art must be one unit
  // tall: a hit 6 away puts it 3 out with a scale of 6.
  const float length = hit ? hit.distance : kNoHitLength;
  if (lazer) {
    fw::Vec2 mid = (from + end_) * 0.5f;
    lazer->transform().setPosition(fw::Vec3(mid, 0.1f));
    lazer->transform().setLocalScale({1, length, 1});
    lazer->transform().setLocalRotation(transform().rotation());
  }
  if (particSrc) particSrc->transform().setPosition(fw::Vec3(end_, -2));
}

// ---- the control panels -------------------------------------------------------------------------

void Boss2::Control::awake() {
  // The light is optional; paint checks for it.
  if (transform().childCount() > 0) light = &transform().child(0)->gameObject();
}

void Boss2::Control::paint(bool lit) {
  if (auto* r = getComponent<fw::Renderer>()) r->material.setColor(lit ? fw::Color::white() : fw::Color(0, 0, 0, 1));
  if (light) light->setActive(lit);
  // A black panel alone is lost against a dark level: the spent face goes over it.
  if (fw::GameObject* spent = gameObject().find("Spent")) spent->setActive(!lit);
}

void Boss2::Control::activate() {
  paint(true);
  active = true;
}

void Boss2::Control::deactivate() {
  paint(false);
  active = false;
}

void Boss2::Control::onTriggerEnter(fw::Collider& other) {
  Boss2* boss = parent.get();
  // lazerOn is false during a disorientation, so entering a second panel then neither restarts the
  // time nor replaces lastUsedPanel.
  if (!active || !doll || !boss || !boss->lazerOn) return;
  if (!heroCollider(LevelSession::of(scene()), &other)) return;
  boss->disorient();
  // Remembered so that activateAgain can light this panel again; a hit in the meantime clears it
  // and the panel stays dark.
  boss->lastUsedPanel = this;
  active = false;
  paint(false);
}

}  // namespace fallwise
