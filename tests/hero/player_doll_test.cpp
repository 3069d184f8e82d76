/*
 * Puts the real hero templates into the fixture's room and checks the ragdoll controller: its
 * set-up, righting itself, muscles, mirroring, dazes, light and contacts. Some tests let whole
 * frames run, with controller and physics acting together. Others set a body's angle and spin by
 * hand and call update() once, so that the controller's command can be read before physics changes
 * it; these turn gravity off first. Most contacts are passed in through contactBegan and
 * contactEnded instead of being made by collisions, which allows exact speeds and order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hero/hero_fixture.h"
#include "platform/render/renderer.h"
#include "platform/scene/template_data.h"
#include "platform/time/time.h"

using namespace herotest;
using fallwise::BodyPartCollider;
using fallwise::LegGroundDetector;
using S = PlayerDoll::StayState;

namespace {

// Joint entries can be empty, so each is tested before its motor is read.
bool anyMotorOn(const PlayerDoll& d) {
  for (auto& j : d.joints)
    if (j && j->useMotor) return true;
  return false;
}

}  // namespace

class PlayerDollTest : public HeroTest {};

TEST_F(PlayerDollTest, PlaceholderIsReplacedAndTheHeroIsSetUp) {
  fw::Scene& s = room();
  ASSERT_NE(doll(), nullptr);
  // Exactly one doll proves that the placeholder from the scene text is gone and not merely joined
  // by the chosen hero.
  EXPECT_EQ(s.findObjectsOfType<PlayerDoll>().size(), 1u);
  PlayerDoll& d = *doll();
  EXPECT_EQ(lm()->player.get(), &d.gameObject());
  EXPECT_EQ(lm()->playerEvents.get(), d.eventManager.get());

  // Seven parts linked as one ragdoll need six joints. The rest angles are a parallel list, one
  // for each joint at the same index.
  EXPECT_EQ(d.joints.size(), 6u);
  EXPECT_EQ(d.angles.size(), 6u);
  EXPECT_EQ(d.handJoints.size(), 2u);
  EXPECT_EQ(d.legDetectors.size(), 2u);
  EXPECT_EQ(d.getMainRigidbody(), part("Torso")->getComponent<fw::Rigidbody>());
  EXPECT_FLOAT_EQ(d.getMainRigidbody()->mass, d.bodyMass);
  EXPECT_NE(part("Torso")->getComponent<fallwise::GraviObject>(), nullptr);
  EXPECT_NE(d.getComponent<fallwise::PhysDestructor>(), nullptr);
  EXPECT_EQ(d.eventManager->corpceParts.size(), 7u);

  for (const char* n : kParts) {
    fw::GameObject* p = part(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_TRUE(d.isComponent(p)) << n;
    EXPECT_NE(p->getComponent<fallwise::SparkGenCaller>(), nullptr) << n;
    // Only torso, head and helmet can take a dazing hit, and only the legs detect ground, so a
    // blow to a hand or leg never dazes through these reporters.
    bool dazes = std::string(n) == "Torso" || std::string(n) == "Head" || std::string(n) == "Helmet";
    EXPECT_EQ(p->getComponent<BodyPartCollider>() != nullptr, dazes) << n;
    bool leg = std::string(n).rfind("Leg", 0) == 0;
    EXPECT_EQ(p->getComponent<LegGroundDetector>() != nullptr, leg) << n;
  }
  // The root counts as part of the hero although it is not a body part; the floor and null do not.
  EXPECT_TRUE(d.isComponent(&d.gameObject()));
  EXPECT_TRUE(PlayerDoll::isHero(part("Head")));
  EXPECT_FALSE(d.isComponent(s.find("Floor")));
  EXPECT_FALSE(d.isComponent(nullptr));

  // The two legs have mirrored ranges: the front one swings 100 degrees to the negative side and
  // 10 to the positive, the back one the reverse.
  auto limits = [&](const char* n) { return part(n)->getComponent<fw::HingeJoint>()->limits; };
  EXPECT_EQ(limits("LegFront").min, -100);
  EXPECT_EQ(limits("LegFront").max, 10);
  EXPECT_EQ(limits("LegBack").min, -10);
  EXPECT_EQ(limits("LegBack").max, 100);
  EXPECT_EQ(limits("Helmet").min, -30);
  EXPECT_EQ(limits("Helmet").max, 30);
  EXPECT_TRUE(part("Helmet")->getComponent<fw::HingeJoint>()->useLimits);

  EXPECT_EQ(d.emotion(), PlayerDoll::Emotion::Afraid);
  EXPECT_TRUE(part("Head/AfraidFace")->activeSelf());
  for (const char* f : {"Head/HappyFace", "Head/AngryFace", "Head/DisorientFace"}) EXPECT_FALSE(part(f)->activeSelf()) << f;
}

TEST_F(PlayerDollTest, EachCharacterHasItsOwnBuild) {
  struct Case {
    PlayerType who;
    std::string name;
  } cases[] = {{PlayerType::Man, "man"}, {PlayerType::Girl, "girl"}, {PlayerType::Fat, "fat"}, {PlayerType::Captain, "captain"}};
  // Man has to stay first in the list: the Fat and Girl cases compare with the mass stored by his
  // pass.
  float manMass = 0;
  for (auto& c : cases) {
    room(c.who);
    ASSERT_NE(doll(), nullptr) << c.name;
    EXPECT_EQ(doll()->persName, c.name);
    float mass = 0;
    // The whole body is weighed, all seven parts, as the torso alone would not show the build.
    for (const char* n : kParts) mass += part(n)->getComponent<fw::Rigidbody>()->mass;
    if (c.who == PlayerType::Man) manMass = mass;
    if (c.who == PlayerType::Fat) {
      EXPECT_GT(mass, manMass * 1.5f);
    }
    if (c.who == PlayerType::Girl) {
      EXPECT_LT(mass, manMass);
    }
  }
}

TEST_F(PlayerDollTest, TheRootFollowsTheTorsoAndCarriesThePartsWhenMoved) {
  room();
  PlayerDoll& d = *doll();
  seconds(1);
  fw::Vec3 torso = part("Torso")->transform().position();
  fw::Vec3 root = d.transform().position();
  EXPECT_NEAR(root.x, torso.x, 1e-3);
  EXPECT_NEAR(root.y, torso.y, 1e-3);

  // Thrown sideways, then moved by code (as a portal does): every part keeps its place in the
  // ragdoll and the throw goes on.
  for (const char* n : kParts) part(n)->getComponent<fw::Rigidbody>()->setVelocity({3, 0});
  std::vector<fw::Vec2> before;
  for (const char* n : kParts) before.push_back(part(n)->transform().position().xy());
  // Moving the root must shift all the parts by the same (1, 1) at once, which is checked before
  // any frame has run.
  d.transform().setPosition(fw::Vec2{root.x + 1, root.y + 1});
  for (size_t i = 0; i < std::size(kParts); ++i) {
    fw::Vec2 p = part(kParts[i])->transform().position().xy();
    EXPECT_NEAR(p.x, before[i].x + 1, 1e-3) << kParts[i];
    EXPECT_NEAR(p.y, before[i].y + 1, 1e-3) << kParts[i];
  }
  frames(1);
  for (const char* n : kParts) {
    // The 0.6 leaves room for what joints and gravity do to a part in one step.
    EXPECT_NEAR(part(n)->getComponent<fw::Rigidbody>()->velocity().x, 3, 0.6) << n;
    fw::Vec2 p = part(n)->transform().position().xy();
    // A part that had been pulled back to its old place would fall short of this; after the move
    // it is about 1 further right.
    EXPECT_GT(p.x, root.x + 0.4f) << n;
  }
}

TEST_F(PlayerDollTest, HardHitsDazeOnlyOnFreshFastContacts) {
  fw::Scene& s = room();
  seconds(1);
  PlayerDoll& d = *doll();
  auto* torso = part("Torso")->getComponent<BodyPartCollider>();
  auto* head = part("Head")->getComponent<BodyPartCollider>();
  // Clears all three traces of a daze by hand, so the next hit is judged from a normal state
  // without waiting.
  auto undaze = [&] {
    d.regenerationPause = 0;
    d.setEmotion(PlayerDoll::Emotion::Afraid);
    d.disoriented = false;
  };
  int n = 0;
  // Each call makes a new object, because one that was touched a moment ago no longer counts as a
  // fresh contact.
  auto rock = [&] { return s.createObject("Rock" + std::to_string(n++)); };

  struct Case {
    const char* what;
    float speed;
    bool dazes;
  } fresh[] = {{"exactly 8", 8, false}, {"just above", 8.01f, true}, {"slow", 2, false}, {"fast", 20, true}};
  // The limit is strict: a speed of 8 does nothing and 8.01 dazes. A daze must show in the pause,
  // the flag and the face together.
  for (auto& c : fresh) {
    undaze();
    torso->contactBegan(rock(), {0, -c.speed});
    EXPECT_EQ(d.regenerationPause > 0.1f, c.dazes) << c.what;
    EXPECT_EQ(d.disoriented, c.dazes) << c.what;
    EXPECT_EQ(d.emotion() == PlayerDoll::Emotion::Disorient, c.dazes) << c.what;
  }

  // Still touching another part: no daze, and the object is remembered until the last part lets go.
  undaze();
  fw::GameObject* r = rock();
  // The first touch is too slow to daze. The second is fast, but the object already touches the
  // torso, so the head's contact is not a fresh one.
  torso->contactBegan(r, {0, -1});
  head->contactBegan(r, {0, -30});
  EXPECT_FALSE(d.disoriented);
  // Two parts hold the rock, so it stays in touch after the torso lets go and is released only
  // with the head.
  torso->contactEnded(r);
  EXPECT_TRUE(d.inTouch(r));
  head->contactEnded(r);
  EXPECT_FALSE(d.inTouch(r));
  EXPECT_TRUE(d.wasInTouch(r));

  // Left less than a second ago: no daze; clear for over a second: dazes again.
  seconds(0.5f);
  torso->contactBegan(r, {0, -30});
  EXPECT_FALSE(d.disoriented);
  // This release starts the one-second memory again, so the wait that follows is counted from here
  // and not from the earlier one.
  torso->contactEnded(r);
  seconds(1.1f);
  EXPECT_FALSE(d.wasInTouch(r));
  torso->contactBegan(r, {0, -30});
  EXPECT_TRUE(d.disoriented);
  undaze();

  // The hero's own parts are never reported.
  torso->contactBegan(part("HandFront"), {0, -30});
  EXPECT_FALSE(d.inTouch(part("HandFront")));
  EXPECT_FALSE(d.disoriented);
}

TEST_F(PlayerDollTest, ADazeGoesLimpForAboutTwoSecondsAndKeepsTheHandState) {
  room(PlayerType::Man, roomAt({0, -1.5f}, 8, 6));
  seconds(1);
  PlayerDoll& d = *doll();
  // Sets the hand state to 1 before the daze, so that the checks below can tell a kept state from
  // one that was reset.
  d.handsForward();
  ASSERT_EQ(d.handRotState, 1);
  d.disorient();
  EXPECT_FALSE(anyMotorOn(d));
  EXPECT_EQ(d.handRotState, 1);
  // The same hand direction asked again leaves the hand motors off.
  d.handsForward();
  EXPECT_FALSE(d.handJoints[0]->useMotor);
  // At 1.8 s the hero is still limp, and 0.2 s later it has recovered, which places the end of the
  // daze between 1.8 and 2.0 s.
  seconds(1.8f);
  EXPECT_EQ(d.emotion(), PlayerDoll::Emotion::Disorient);
  EXPECT_FALSE(anyMotorOn(d));
  seconds(0.2f);
  EXPECT_EQ(d.emotion(), PlayerDoll::Emotion::Afraid);
  EXPECT_FALSE(d.disoriented);
}

TEST_F(PlayerDollTest, SpinCommandsFollowGainsLimitsAndMirroring) {
  room();
  PlayerDoll& d = *doll();
  fw::Rigidbody* rb = d.getMainRigidbody();
  // The spin depends on the frame time, so the expected values are built from the engine's own. At
  // 1/60 s, 200 * dt * 100 is about 333, below the limit of 700.
  float dt = fw::Time::deltaTime();
  struct Case {
    bool forward;
    float g;
    bool flipped;
    float rotForce;
    // The mirrored cases carry a factor of 0.15: about 50 where the plain ones give 333. At g 100
    // the limit takes over and the result is exactly 700, with the sign of the direction.
    float want;
  } cases[] = {
      {true, 10, false, 200, -200 * dt * 100},
      {true, 10, true, 200, -0.15f * 200 * dt * 100},
      {true, 100, false, 200, -700},
      {false, 10, false, 200, 200 * dt * 100},
      {false, 10, true, 200, 0.15f * 200 * dt * 100},
      {false, 100, false, 200, 700},
      {true, 10, true, -200, 0.15f * 200 * dt * 100},  // placed mirrored: negative gains
      {false, 100, true, -200, -700},
  };
  for (auto& c : cases) {
    d.flipped = c.flipped;
    d.rotForce = c.rotForce;
    // The limit takes the sign of the gain, just as both are negated in a doll placed with a
    // negative scale.
    d.maxRotForce = c.rotForce < 0 ? -700 : 700;
    if (c.forward) d.rotateForward(c.g);
    else d.rotateBackward(c.g);
    EXPECT_NEAR(rb->angularVelocity(), c.want, 0.01f) << c.forward << " g " << c.g << " flipped " << c.flipped;
  }
}

TEST_F(PlayerDollTest, ANegativeScaleStartsMirroredWithNegativeGains) {
  RoomOptions o;
  room(PlayerType::Man, o);
  fw::Scene& s = *fw::Engine::instance().scene();
  fw::Prefab p = fw::Resources::loadTemplate("heroes/Girl");
  auto* plain = s.instantiate(p, fw::Vec3{-2, 0, 0}, 0)->getComponent<PlayerDoll>();
  // The scale is changed in a copy of the template data before instantiation, because the flag and
  // the gains are read right afterwards with no frame run.
  auto d = std::make_shared<fw::TemplateData>(*p.data());
  d->root["scale"] = fw::JsonNode::array({-0.5, 0.5});
  fw::GameObject* h = s.instantiate(fw::Prefab(d), fw::Vec3{2, 0, 0}, 0);
  auto* doll2 = h->getComponent<PlayerDoll>();
  EXPECT_FALSE(plain->flipped);
  EXPECT_TRUE(doll2->flipped);
  // Gains are multiplied by the signed x scale: a plain rotForce of 200 would become -100 at -0.5.
  // The hand force is left out of this.
  EXPECT_FLOAT_EQ(doll2->rotForce, -0.5f * plain->rotForce);
  EXPECT_FLOAT_EQ(doll2->maxRotForce, -0.5f * plain->maxRotForce);
  EXPECT_FLOAT_EQ(doll2->compensatorVector.x, -0.5f * plain->compensatorVector.x);
  EXPECT_FLOAT_EQ(doll2->rotHandForce, plain->rotHandForce);
}

TEST_F(PlayerDollTest, PosturesDriveHandsAndTorso) {
  room(PlayerType::Man, roomAt({0, 0}, 8, 6));
  PlayerDoll& d = *doll();
  // Weightless, so nothing but the controller acts between checks.
  lm()->physics()->changeGravity(0, 0);
  fw::Rigidbody* rb = d.getMainRigidbody();
  struct Case {
    // Degrees, counted round to 360, so 340 is a lean of 20 the other way and 300 one of 60. Small
    // leans only turn the torso back, 60 either way also moves the hands, and 1 and 150 are left
    // alone.
    float torso;
    int hands;
    int spinSign;  // -1 clockwise, +1 counter-clockwise, 0 untouched
  } cases[] = {{1, 0, 0}, {20, 0, -1}, {340, 0, +1}, {60, 1, -1}, {300, -1, +1}, {150, 0, 0}};
  for (auto& c : cases) {
    d.regenerationPause = 0;
    rb->moveTo(rb->position(), c.torso);
    // This spin lies far beyond what the controller commands, so finding it unchanged after
    // update() proves that the torso was not touched.
    rb->setAngularVelocity(12345);
    frames(1);
    // The frame before turned the body by about 206 degrees (12345 / 60), so angle and spin have
    // to be set again before the call that is checked.
    rb->moveTo(rb->position(), c.torso);
    rb->setAngularVelocity(12345);
    // Called directly, so no physics step lies between the command and the check.
    d.update();
    EXPECT_EQ(d.handRotState, c.hands) << c.torso;
    if (c.spinSign == 0) EXPECT_FLOAT_EQ(rb->angularVelocity(), 12345) << c.torso;
    else EXPECT_EQ(rb->angularVelocity() > 0 ? 1 : -1, c.spinSign) << c.torso;
  }
}

TEST_F(PlayerDollTest, MusclesPullJointsBackToTheirRestAngles) {
  room(PlayerType::Man, roomAt({0, 0}, 8, 6));
  PlayerDoll& d = *doll();
  lm()->physics()->changeGravity(0, 0);
  frames(2);
  fw::Rigidbody* leg = part("LegFront")->getComponent<fw::Rigidbody>();
  fw::HingeJoint* hip = part("LegFront")->getComponent<fw::HingeJoint>();
  fw::HingeJoint* neck = part("Head")->getComponent<fw::HingeJoint>();
  // Finds the hip's index, which also gives its rest angle, since joints and angles run in
  // parallel.
  size_t i = 0;
  while (i < d.joints.size() && d.joints[i].get() != hip) ++i;
  ASSERT_LT(i, d.joints.size());
  leg->moveTo(leg->position(), leg->rotation() + 40);
  frames(1);
  float err = d.angles[i] - hip->jointAngle();
  // The bend has to be over 5 degrees after the frame; within that margin a joint counts as at
  // rest and its motor stays off.
  ASSERT_GT(std::fabs(err), 5);
  d.update();
  EXPECT_TRUE(hip->useMotor);
  // The motor speed equals the remaining error in degrees: a hip 30 degrees below its rest angle
  // gets a speed of 30, and the pull weakens as it comes closer.
  EXPECT_NEAR(hip->motor.motorSpeed, d.angles[i] - hip->jointAngle(), 0.5f);
  EXPECT_FALSE(neck->useMotor);  // within 5 degrees of rest
  // Hands are left to the hand motors.
  for (auto& h : d.handJoints) EXPECT_FALSE(h->useMotor);
  seconds(2);
  // The joint only has to come near its rest angle, because the pull fades with the error and ends
  // inside the margin.
  EXPECT_LT(std::fabs(d.angles[i] - hip->jointAngle()), 10);
}

TEST_F(PlayerDollTest, FlippingMirrorsTheRootAndRecapturesRestAngles) {
  room(PlayerType::Man, roomAt({0, 0}, 8, 6));
  PlayerDoll& d = *doll();
  lm()->physics()->changeGravity(0, 0);
  frames(2);
  fw::Vec2 front = part("HandFront")->transform().position().xy();
  fw::Vec2 root = d.transform().position().xy();
  d.flip();
  EXPECT_LT(d.transform().localScale().x, 0);
  EXPECT_FALSE(d.flipped);  // the scale read before the change was positive
  // A hand 0.3 to the right of the root must stand 0.3 to its left straight after the call, before
  // any frame.
  EXPECT_NEAR(part("HandFront")->transform().position().x - root.x, -(front.x - root.x), 1e-3);
  // Mirroring changes the joint angles, so the rest angles are taken again, still one for each
  // joint.
  EXPECT_EQ(d.angles.size(), d.joints.size());
  d.flip();
  // The flag goes by the sign before each change, so the second call finds a negative scale and
  // sets it.
  EXPECT_TRUE(d.flipped);
  EXPECT_GT(d.transform().localScale().x, 0);
  frames(5);  // the mirrored ragdoll keeps working
  EXPECT_TRUE(std::isfinite(d.transform().position().x));
}

TEST_F(PlayerDollTest, LyingStillOnItsBackMirrorsOnlyWithAFlipSpeed) {
  room(PlayerType::Man, roomAt({0, 0}, 8, 6));
  PlayerDoll& d = *doll();
  lm()->physics()->changeGravity(0, 0);
  fw::Rigidbody* rb = d.getMainRigidbody();
  // Both passes lay the torso at 60 degrees with no spin. At a flip speed of 0 the hero pushes
  // itself up with hands and a clockwise turn; at 50 a body this still mirrors instead.
  for (float speed : {0.0f, 50.0f}) {
    d.canFlipOnSpeed = speed;
    float sx = d.transform().localScale().x;
    // Stops the hands first, so that a hand state of 1 afterwards comes from this update.
    d.handsStop();
    rb->moveTo(rb->position(), 60);
    rb->setAngularVelocity(0);
    d.update();
    if (speed == 0) {
      EXPECT_EQ(d.transform().localScale().x, sx);
      EXPECT_EQ(d.handRotState, 1);
      EXPECT_LT(rb->angularVelocity(), 0);
    } else {
      EXPECT_EQ(d.transform().localScale().x, -sx);
      EXPECT_TRUE(fw::Log::contains("0"));
    }
  }
}

TEST_F(PlayerDollTest, LightFollowsTheHeroAndGoesAway) {
  room();
  PlayerDoll& d = *doll();
  d.setLight(true);
  ASSERT_TRUE(d.light);
  auto* pl = d.light->getComponent<fw::PointLight>();
  ASSERT_NE(pl, nullptr);
  EXPECT_FLOAT_EQ(pl->range, 7);
  EXPECT_FLOAT_EQ(pl->intensity, 5);
  EXPECT_EQ(pl->color, (fw::Color{1, 0.92f, 0.016f, 1}));
  fw::GameObject* first = d.light.get();
  // Asking again while a light exists makes a new object in place of the old one.
  d.setLight(true);
  EXPECT_NE(d.light.get(), first);
  seconds(0.5f);
  fw::Vec3 lp = d.light->transform().position();
  fw::Vec3 rp = d.transform().position();
  // The light may trail the hero slightly in x, while its depth is held at exactly -0.25.
  EXPECT_NEAR(lp.x, rp.x, 0.2f);
  EXPECT_FLOAT_EQ(lp.z, -0.25f);
  d.setLight(false);
  EXPECT_FALSE(d.light);
}

TEST_F(PlayerDollTest, ThePhysicsStopCallbackFreezesEveryPart) {
  room();
  // Lets the parts start falling, so that a velocity of zero afterwards is the work of the
  // callback.
  seconds(0.3f);
  auto* stop = doll()->getComponent<fallwise::PhysDestructor>();
  ASSERT_TRUE(stop && stop->callback);
  stop->callback();
  for (const char* n : kParts) {
    auto* rb = part(n)->getComponent<fw::Rigidbody>();
    // Kinematic as well as still: with the velocity alone cleared, gravity would set the part
    // moving again in the next step.
    EXPECT_TRUE(rb->isKinematic) << n;
    EXPECT_EQ(rb->velocity(), fw::Vec2{}) << n;
  }
}

TEST_F(PlayerDollTest, LegsReportGroundIncludingTheHerosOwnParts) {
  room();
  seconds(2);
  PlayerDoll& d = *doll();
  EXPECT_TRUE(d.legDetectors[0]->isOnGround || d.legDetectors[1]->isOnGround);
  auto* leg = d.legDetectors[0].get();
  fw::GameObject* hand = part("HandFront");
  // Forgets the floor, so that the hand alone decides the flag. Unlike the daze reporters, the leg
  // detector accepts the hero's own parts as ground.
  leg->objsIn.clear();
  leg->contactBegan(hand);
  EXPECT_TRUE(leg->isOnGround);
  leg->contactEnded(hand);
  EXPECT_FALSE(leg->isOnGround);
}

namespace {
// Stands in for a portal: a static trigger that notes who enters and leaves it.
class TriggerProbe : public fw::Component {
  FW_COMPONENT(TriggerProbe)
 public:
  // Holds "enter " or "exit " followed by the other object's name, in the order the events came.
  std::vector<std::string> seen;
  void onTriggerEnter(fw::Collider& c) override { seen.push_back("enter " + c.gameObject().name()); }
  void onTriggerExit(fw::Collider& c) override { seen.push_back("exit " + c.gameObject().name()); }
};
FW_REGISTER(TriggerProbe, fw::Component) {}
}  // namespace

TEST_F(PlayerDollTest, TheRootsTriggerIsSeenEnteringAndLeavingAStaticTrigger) {
  fw::Scene& s = room(PlayerType::Man, roomAt({-2.5f, -1.8f}));
  seconds(1);
  PlayerDoll& d = *doll();
  fw::GameObject* gate = s.createObject("Gate");
  // The gate covers 1.5 to 2.5 on both axes, away from the hero at the left near the floor; the
  // empty list checked below proves that nothing overlapped it before the move.
  gate->transform().setPosition(fw::Vec2{2, 2});
  auto* box = gate->addComponent<fw::BoxCollider>();
  box->setTrigger(true);
  box->setSize({1, 1});
  auto* probe = gate->addComponent<TriggerProbe>();
  frames(2);
  ASSERT_TRUE(probe->seen.empty());

  // Moved into the gate by code (as a portal moves the hero), then out again.
  d.transform().setPosition(fw::Vec2{2, 2});
  // Without gravity the hero stays in the gate for the frames that follow instead of dropping out
  // of it.
  lm()->physics()->changeGravity(0, 0);
  frames(2);
  const std::string root = d.gameObject().name();
  // The list is searched for the root's entry and not compared whole, because the ragdoll's parts
  // are moved into the gate with it.
  EXPECT_NE(std::find(probe->seen.begin(), probe->seen.end(), "enter " + root), probe->seen.end());
  d.transform().setPosition(fw::Vec2{-2, 0});
  frames(3);
  EXPECT_NE(std::find(probe->seen.begin(), probe->seen.end(), "exit " + root), probe->seen.end());
}
