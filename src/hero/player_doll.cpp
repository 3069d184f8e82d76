/*
 * Keeps a jointed hero upright. setUp wires the body parts with contact reporters, records the
 * joints' rest angles and reports to the level. Each frame update moves the root to the torso,
 * then either sits out a daze or goo, or classifies the lean against gravity and steers torso
 * spin, hands and muscles to suit. Contact reports feed the touch memory, which decides whether a
 * hit dazes. The lists angles and handJoint_ run parallel to joints and must be rebuilt with it.
 */
#include "hero/player_doll.h"

#include <algorithm>
#include <cmath>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "hero/contact_reporters.h"
#include "hero/player_events.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {

constexpr float kHardHitSpeed = 8;
constexpr float kDazedSeconds = 2;
// The pause runs from kDazedSeconds down to this value, so a daze lasts about 1.9 seconds.
constexpr float kDazeEnd = 0.1f;
constexpr float kMuscleDeadZone = 5;
constexpr float kFlippedSpinShare = 0.15f;
constexpr float kLightRange = 7;
constexpr float kLightIntensity = 5;
constexpr fw::Color kLightColour{1, 0.92f, 0.016f, 1};
constexpr float kLightDepth = -0.25f;

bool listed(const std::vector<fw::Ref<fw::GameObject>>& list, const fw::GameObject* go) {
  return go && std::any_of(list.begin(), list.end(), [go](const auto& r) { return r.get() == go; });
}

fw::HingeJoint* firstHinge(fw::GameObject* go) { return go ? go->getComponent<fw::HingeJoint>() : nullptr; }

void setMotorSpeed(fw::HingeJoint* j, float speed) {
  // Changes a copy of the joint's motor, so its other settings are kept.
  fw::JointMotor m = j->motor;
  m.motorSpeed = speed;
  j->setMotor(m, true);
}

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

void PlayerDoll::awake() { setUp(); }

void PlayerDoll::setUp() {
  // A second pass would scale the forces again and add every reporter twice.
  if (setUpDone_) return;
  setUpDone_ = true;
  fw::GameObject& root = gameObject();

  auto* destructor = root.addComponent<PhysDestructor>();
  // The callback holds a Ref and checks it, since it may run when the hero is already gone.
  fw::Ref<PlayerDoll> self(this);
  destructor->callback = [self] {
    if (self) self->stopPhysics();
  };

  setLight(lightOn);

  float sx = transform().localScale().x;
  // The gains follow the hero's size and take its sign: a rotForce of 10 becomes 5 at scale 0.5
  // and -5 at scale -0.5.
  rotForce *= sx;
  maxRotForce *= sx;
  forwardRotationCompensator *= sx;
  flipped = sx < 0;
  compensatorVector = {forwardRotationCompensator, 0};

  ownParts_ = std::make_shared<std::set<int>>();
  joints.clear();
  for (auto& partRef : bodyParts) {
    fw::GameObject* part = partRef.get();
    if (!part) continue;
    ownParts_->insert(part->instanceId());
    part->addComponent<SparkGenCaller>()->spawner.reset(root.getComponent<SparkSpawner>());
    if (listed(disorientedParts, part)) {
      auto* bpc = part->addComponent<BodyPartCollider>();
      // The set is shared, not copied, so parts added later in this loop are known to this
      // reporter too.
      bpc->parent.reset(this);
      bpc->allowToCollide = ownParts_;
    }
    for (fw::HingeJoint* j : part->getComponents<fw::HingeJoint>()) joints.emplace_back(j);
  }

  legDetectors.clear();
  for (auto& leg : legs)
    if (leg) legDetectors.emplace_back(leg->addComponent<LegGroundDetector>());

  // Needs the full joint list; the pose at this moment becomes the one that the muscles hold.
  recalculateJointsParams();

  // setEmotion matches list positions with Emotion values, so the order here must follow the enum.
  emotionMap = {happyFace, afraidFace, angryFace, disorientFace};
  setEmotion(Emotion::Afraid);

  bodyRigid.reset(body ? body->getComponent<fw::Rigidbody>() : nullptr);
  handJoints.clear();
  for (auto& h : hands) handJoints.emplace_back(firstHinge(h.get()));
  handJoint_.clear();
  for (auto& j : joints)
    handJoint_.push_back(j && std::any_of(handJoints.begin(), handJoints.end(),
                                          [&](const auto& h) { return h.get() == j.get(); }));

  eventManager.reset(getComponent<PlayerEvents>());
  if (eventManager) eventManager->corpceParts = bodyParts;

  auto limit = [](fw::GameObject* go, float lo, float hi) {
    if (fw::HingeJoint* j = firstHinge(go)) {
      j->setLimits({lo, hi});
      j->setUseLimits(true);
    }
  };
  // The legs are told apart by their place in the list and get mirrored ranges.
  if (legs.size() > 0) limit(legs[0].get(), -100, 10);
  if (legs.size() > 1) limit(legs[1].get(), -10, 100);
  limit(helmet.get(), -30, 30);

  if (bodyRigid) bodyRigid->setMass(bodyMass);

  // Last, so the level manager meets a hero that is fully set up.
  LevelSession::of(scene()).onStarted(this, [this](LevelManager& lm) { lm.initPlayer(&gameObject()); });
}

void PlayerDoll::onDestroy() {
  // The light is an object of its own in the scene, not a child of the hero, so it has to be
  // removed by hand.
  if (light) fw::destroy(light.get());
  light.reset();
}

void PlayerDoll::recalculateJointsParams() {
  angles.clear();
  // A missing joint still gets an entry, so that angles[i] belongs to joints[i].
  for (auto& j : joints) angles.push_back(j ? j->jointAngle() : 0.0f);
}

// ---- queries -------------------------------------------------------------------------------

bool PlayerDoll::isComponent(const fw::GameObject* go) const {
  if (!isAlive() || !go) return false;
  return go == &gameObject() || listed(bodyParts, go);
}

bool PlayerDoll::isHero(const fw::GameObject* go) { return go && LevelSession::of(go->scene()).isHero(go); }

fw::Rigidbody* PlayerDoll::getMainRigidbody() const { return bodyRigid.get(); }

bool PlayerDoll::inTouch(const fw::GameObject* go) const { return go && objectInTouch.count(go->instanceId()); }
bool PlayerDoll::wasInTouch(const fw::GameObject* go) const { return go && objectWasInTouch.count(go->instanceId()); }

// ---- posture -------------------------------------------------------------------------------

PlayerDoll::StayState PlayerDoll::classify(float torsoDegrees, fw::Vec2 gravity, bool isFlipped, float& angleD) {
  float a = std::fmod(torsoDegrees, 360.0f);
  if (a < 0) a += 360;
  fw::Vec2 u = -gravity.normalized();
  // The angle of the up direction, signed by its y. For gravity (0, -9.8), up is (0, 1) and the
  // angle 90, so an upright torso reads 0.
  double phi = std::fabs(u.y) < 0.001f ? std::acos(double(u.x)) : (u.y > 0 ? 1.0 : -1.0) * std::acos(double(u.x));
  int d = int(double(a) - (phi * 180.0 / M_PI - 90.0));
  if (d < 0) d += 360;
  d %= 360;
  // Brings the lean into -179 to 180. A torso at 350 degrees under downward gravity gives -10: not
  // flipped, that is a mismatch and so LeanForward, while a torso at 10 gives LeanBack.
  if (d > 180) d -= 360;
  angleD = float(std::abs(d));
  bool matched = isFlipped == (d < 0);
  if (angleD < 3) return StayState::Stay;
  if (angleD <= 30) return matched ? StayState::LeanBack : StayState::LeanForward;
  if (angleD <= 100) return matched ? StayState::OnBack : StayState::OnBelly;
  return StayState::OnHead;
}

PlayerDoll::StayState PlayerDoll::stayState(float& angleD) const {
  fw::PhysicsWorld* world = fw::PhysicsWorld::of(&scene());
  fw::Vec2 g = world ? world->gravity() : fw::Vec2{};
  float a = body ? body->transform().rotation() : transform().rotation();
  return classify(a, g, flipped, angleD);
}

// ---- frame tick ----------------------------------------------------------------------------

void PlayerDoll::followTorso() {
  fw::GameObject* torso = body.get();
  // A torso that is no longer under the root is not followed.
  if (!torso || !torso->transform().isChildOf(transform())) return;
  fw::Vec3 p = transform().position();
  fw::Vec3 t = torso->transform().position();
  if (p.x == t.x && p.y == t.y) return;
  // Body parts stay where the physics put them; markers hung on the root go along with it.
  transform().setPositionKeepChildren({t.x, t.y, p.z}, keptChildren());
}

const std::vector<bool>& PlayerDoll::keptChildren() {
  const auto& children = transform().children();
  // The answer is cached because it is wanted on each frame that the torso moves. It holds while
  // the hierarchy, the scene's components and the child list are unchanged.
  bool fresh = keep_.hierarchy == fw::detail::gHierarchyEpoch && keep_.components == scene().componentsVersion() &&
               keep_.children == children;
  for (size_t i = 0; fresh && i < keep_.bodies.size(); ++i)
    if (keep_.keep[i] && !keep_.bodies[i]) fresh = false;  // that body went: look again
  if (fresh) return keep_.keep;
  keep_.children = children;
  keep_.bodies.clear();
  keep_.keep.clear();
  for (fw::Transform* child : children) {
    // A child with a rigid body anywhere under it counts as physical and keeps its place when the
    // root moves.
    fw::Rigidbody* rb = child->gameObject().getComponentInChildren<fw::Rigidbody>(true);
    keep_.bodies.emplace_back(rb);
    keep_.keep.push_back(rb != nullptr);
  }
  keep_.hierarchy = fw::detail::gHierarchyEpoch;
  keep_.components = scene().componentsVersion();
  return keep_.keep;
}

void PlayerDoll::update() {
  // Comes first, so that the light below is placed at the root's new position.
  followTorso();
  if (light) {
    fw::Vec3 p = transform().position();
    light->transform().setPosition(fw::Vec3{p.x, p.y, kLightDepth});
  }
  float dt = fw::Time::deltaTime();

  if (regenerationPause > kDazeEnd) {
    regenerationPause -= dt;
    if (regenerationPause < kDazeEnd) {
      setEmotion(Emotion::Afraid);
      disoriented = false;
    }
    // During a daze nothing below runs: no steering, and the touch memory does not age.
    return;
  }
  if (eventManager && eventManager->containGoo()) {
    // handsStop also resets handRotState, so the next handsForward or handsBackward starts the
    // motors again. relaxMuscless then switches off every joint.
    handsStop();
    relaxMuscless();
    disoriented = true;
    return;
  }
  disoriented = false;
  for (auto it = objectWasInTouch.begin(); it != objectWasInTouch.end();) {
    it->second -= dt;
    // erase returns the next entry, so the loop steps forward only when nothing was removed.
    if (it->second <= 0) it = objectWasInTouch.erase(it);
    else ++it;
  }

  // stayState fills g with the size of the lean in whole degrees, which the rotate calls use as
  // their strength.
  float g = 0;
  switch (stayState(g)) {
    case StayState::Stay:
      handsStop();
      break;
    case StayState::LeanForward:
      handsStop();
      rotateBackward(g);
      break;
    case StayState::OnBelly:
      handsBackward();
      rotateBackward(g);
      break;
    case StayState::LeanBack:
      handsStop();
      rotateForward(g);
      break;
    case StayState::OnBack: {
      float spin = bodyRigid ? bodyRigid->angularVelocity() : 0;
      // A hero lying almost still on its back is mirrored; one that is still spinning is turned
      // with torso and hands.
      if (std::fabs(spin) < canFlipOnSpeed) {
        fw::Log::format("{0}", spin);
        flip();
      } else {
        handsForward();
        rotateForward(g);
      }
      break;
    }
    case StayState::OnHead:
      // No spin is commanded in this pose; the muscles alone act.
      handsStop();
      break;
  }
  applyMuscles();
}

void PlayerDoll::applyMuscles() {
  for (size_t i = 0; i < joints.size() && i < angles.size(); ++i) {
    fw::HingeJoint* j = joints[i].get();
    // Hand joints are left out because the hands methods run their motors, and both would fight
    // over them.
    if (!j || (i < handJoint_.size() && handJoint_[i])) continue;
    // The error itself is the motor speed, so correction eases off near the rest pose. With rest
    // 20 and the joint at 50, the speed is -30; within 5 degrees of rest the motor is switched
    // off.
    float err = angles[i] - j->jointAngle();
    if (err < -kMuscleDeadZone || err > kMuscleDeadZone) setMotorSpeed(j, err);
    else if (j->useMotor) j->setUseMotor(false);  // an idle motor is not told again
  }
}

// Spin limits act on the size of the command, so a hero placed mirrored (negative gains) is
// limited the same way as an upright one.
void PlayerDoll::rotateForward(float g) {
  if (!bodyRigid) return;
  // Grows with the square of the lean: with rotForce 1 and a 0.02 s frame, 10 degrees give 2 and
  // 30 degrees give 18. A flipped hero gets 0.15 of that, 2.7.
  float k = rotForce * fw::Time::deltaTime() * g * g;
  float cmd = flipped ? -kFlippedSpinShare * k : -k;
  // maxRotForce is negative on a mirrored hero, and std::clamp needs its lower bound not above the
  // upper one.
  float lim = std::fabs(maxRotForce);
  // Replaces the torso's spin rather than adding to it.
  bodyRigid->setAngularVelocity(std::clamp(cmd, -lim, lim));
  bool grounded = std::any_of(legDetectors.begin(), legDetectors.end(),
                              [](const auto& d) { return d && d->isOnGround; });
  // The push is given only while some leg touches something.
  if (grounded) bodyRigid->addRelativeForce(compensatorVector * fw::Time::deltaTime());
}

void PlayerDoll::rotateBackward(float g) {
  if (!bodyRigid) return;
  float k = rotForce * fw::Time::deltaTime() * g * g;
  // The opposite sign to rotateForward, with the same reduced share when flipped and no push.
  float cmd = flipped ? kFlippedSpinShare * k : k;
  float lim = std::fabs(maxRotForce);
  bodyRigid->setAngularVelocity(std::clamp(cmd, -lim, lim));
}

void PlayerDoll::handsForward() {
  // Motors are told only when the state changes, not on each frame.
  if (handRotState == 1) return;
  handRotState = 1;
  for (auto& h : handJoints)
    if (h) setMotorSpeed(h.get(), rotHandForce);
}

void PlayerDoll::handsBackward() {
  if (handRotState == -1) return;
  handRotState = -1;
  for (auto& h : handJoints)
    if (h) setMotorSpeed(h.get(), -rotHandForce);
}

void PlayerDoll::handsStop() {
  if (handRotState == 0) return;
  handRotState = 0;
  for (auto& h : handJoints)
    if (h) h->setUseMotor(false);
}

void PlayerDoll::relaxMuscless() {
  if (!isAlive()) return;
  // Covers the hand joints too, unlike applyMuscles.
  for (auto& j : joints)
    if (j) j->setUseMotor(false);
}

// ---- knocks and touch memory ---------------------------------------------------------------

void PlayerDoll::disorient() {
  // A new knock during a daze starts the full time again.
  regenerationPause = kDazedSeconds;
  disoriented = true;
  setEmotion(Emotion::Disorient);
  relaxMuscless();
}

void PlayerDoll::collideEnter(fw::GameObject* obj, const BodyPartCollider* source, fw::Vec2 velocity) {
  if (!obj) return;
  int id = obj->instanceId();
  // Tested before the touch is recorded below, or no object would count as new. A new object at
  // speed 9 dazes; at exactly 8 it does not, nor does one that was let go too recently to be
  // forgotten.
  if (!objectWasInTouch.count(id) && !objectInTouch.count(id) && velocity.length() > kHardHitSpeed) disorient();
  Touch& t = objectInTouch[id];
  t.obj.reset(obj);
  // Each body part is listed once, and the touch lasts until the last of them reports its exit.
  if (std::find(t.sources.begin(), t.sources.end(), source) == t.sources.end()) t.sources.push_back(source);
}

void PlayerDoll::collideExit(fw::GameObject* obj, const BodyPartCollider* source) {
  if (!obj) return;
  auto it = objectInTouch.find(obj->instanceId());
  if (it == objectInTouch.end()) return;
  auto& s = it->second.sources;
  s.erase(std::remove(s.begin(), s.end(), source), s.end());
  if (s.empty()) {
    objectInTouch.erase(it);
    // The memory starts when the touch ends, and update counts it down to zero.
    objectWasInTouch[obj->instanceId()] = touchForgotTime;
  }
}

// ---- faces, light, mirroring, stop ---------------------------------------------------------

void PlayerDoll::setEmotion(Emotion e) {
  emotion_ = e;
  for (size_t i = 0; i < emotionMap.size(); ++i)
    if (fw::GameObject* face = emotionMap[i].get()) face->setActive(int(i) == int(e));
}

void PlayerDoll::setLight(bool mode) {
  // The old light goes first, so repeated calls leave at most one.
  if (light) fw::destroy(light.get());
  light.reset();
  if (!mode) return;
  fw::GameObject* go = scene().createObject("HeroLight");
  auto* pl = go->addComponent<fw::PointLight>();
  pl->color = kLightColour;
  pl->range = kLightRange;
  pl->intensity = kLightIntensity;
  fw::Vec3 p = transform().position();
  go->transform().setPosition(fw::Vec3{p.x, p.y, kLightDepth});
  light.reset(go);
}

void PlayerDoll::flip() {
  fw::Vec3 s = transform().localScale();
  float before = s.x;
  s.x = -s.x;
  transform().setLocalScale(s);
  flipped = before < 0;
  // The joints' current angles become the new rest pose, so the muscles do not pull toward angles
  // taken before the mirroring.
  recalculateJointsParams();
}

void PlayerDoll::stopPhysics() {
  for (auto& part : bodyParts) {
    if (!part) continue;
    if (auto* rb = part->getComponent<fw::Rigidbody>()) {
      rb->setVelocity({});
      rb->setAngularVelocity(0);
      // Once kinematic, the parts no longer answer to forces, so the hero stays as it was when
      // stopped.
      rb->setKinematic(true);
    }
  }
}

FW_REGISTER(PlayerDoll, fw::Component) {
  using P = PlayerDoll;
  t.field("lightOn", &P::lightOn);
  t.field("canFlipOnSpeed", &P::canFlipOnSpeed);
  t.field("bodyParts", &P::bodyParts);
  t.field("hands", &P::hands);
  t.field("legs", &P::legs);
  t.field("disorientedParts", &P::disorientedParts);
  t.field("bodyMass", &P::bodyMass);
  t.field("body", &P::body);
  t.field("helmet", &P::helmet);
  t.field("persName", &P::persName);
  t.field("happyFace", &P::happyFace);
  t.field("angryFace", &P::angryFace);
  t.field("afraidFace", &P::afraidFace);
  t.field("disorientFace", &P::disorientFace);
  t.field("rotHandForce", &P::rotHandForce);
  t.field("rotForce", &P::rotForce);
  t.field("maxRotForce", &P::maxRotForce);
  t.field("forwardRotationCompensator", &P::forwardRotationCompensator);
  t.message("disorient", &P::disorient);
  t.message("flip", &P::flip);
  t.message("stopPhysics", &P::stopPhysics);
  t.message("setLight", &P::setLight);
}

}  // namespace fallwise
