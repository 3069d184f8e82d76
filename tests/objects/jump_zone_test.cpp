#include <gtest/gtest.h>

#include <cmath>

#include "hero_level.h"
#include "object_fixture.h"
#include "objects/jump_zone.h"

using namespace fallwise;
using namespace fallwise::leveltest;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class JumpZoneTest : public HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(fixtureObjects("jump_zone"), {0, 6}, {0, 0});
    pad = find("Pad")->getComponent<JumpZone>();
    ball = find("Ball")->getComponent<fw::Rigidbody>();
  }
  // What a solid contact of `body` with the pad at `point` tells the pad.
  void touch(fw::Rigidbody* body, fw::Vec2 point) {
    fw::Collision c;
    c.rigidbody = body;
    c.gameObject = &body->gameObject();
    c.contacts.push_back(fw::ContactPoint{point, {0, 1}});
    pad->onCollisionEnter(c);
  }
  float faceSize() const { return pad->face->transform().localScale().x; }
  fw::Rigidbody* part(const char* name) { return find(std::string("Hero/") + name)->getComponent<fw::Rigidbody>(); }

  JumpZone* pad = nullptr;
  fw::Rigidbody* ball = nullptr;
};

void expectNear(fw::Vec2 got, fw::Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

}  // namespace

TEST_F(JumpZoneTest, LooseBodiesArePushedFromThePadCentreThroughTheContactPoint) {
  // One step of force d x jumpForce on a body of mass 1: its speed changes by d x jumpForce x dt.
  struct Case {
    const char* side;
    fw::Vec2 point;
  } cases[] = {{"top", {0, 0.18f}},     {"bottom", {0, -0.18f}},   {"left", {-0.8f, 0}},
               {"right", {0.8f, 0}},    {"top corner", {0.8f, 0.18f}}, {"off centre top", {-0.4f, 0.18f}}};
  for (const Case& c : cases) {
    place("Ball", {0, 3, 0});
    touch(ball, c.point);
    frames(1);
    expectNear(ball->velocity(), c.point * (pad->jumpForce * kStep), c.side);
  }
}

TEST_F(JumpZoneTest, TheHeroGetsOneStrongKickPerFrameAimedThroughItsTorso) {
  publishHero();
  frames(3);
  ASSERT_TRUE(pad->player);
  fw::Rigidbody* torso = part("Torso");
  fw::Rigidbody* hand = part("Hand");
  const float m = torso->mass;  // the hero sets its torso's mass
  // Torso at (0, 6) straight above the pad: the kick is 5 x jumpForce straight up.
  const fw::Vec2 heroKick{0, JumpZone::kHeroKickFactor * pad->jumpForce * kStep / m};
  const fw::Vec2 torsoPoint{0, 0.18f}, handPoint{0.7f, 0.18f};
  struct Case {
    const char* order;
    bool torsoFirst;
  } cases[] = {{"torso, then hand", true}, {"hand, then torso", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    place("Hero/Torso", {0, 6, 0});
    place("Hero/Hand", {3, 6, 0});
    frames(1);
    if (c.torsoFirst) {
      touch(torso, torsoPoint);
      touch(hand, handPoint);
    } else {
      touch(hand, handPoint);
      touch(torso, torsoPoint);
    }
    frames(1);
    // Whichever part hits first brings the torso's kick; the later one gets the plain push.
    if (c.torsoFirst) {
      expectNear(torso->velocity(), heroKick, "torso");
      expectNear(hand->velocity(), handPoint * (pad->jumpForce * kStep), "hand");
    } else {
      expectNear(torso->velocity(), heroKick + torsoPoint * (pad->jumpForce * kStep / m), "torso");
      expectNear(hand->velocity(), {0, 0}, "hand");
    }
  }
  // The next frame may kick again.
  place("Hero/Torso", {0, 6, 0});
  frames(1);
  touch(hand, handPoint);
  frames(1);
  expectNear(torso->velocity(), heroKick, "next frame");
}

TEST_F(JumpZoneTest, ABodyWithFrozenRotationIsNeitherKickedNorSwellsThePad) {
  auto* stiff = find("Stiff")->getComponent<fw::Rigidbody>();
  touch(stiff, {0, 0.18f});
  frames(1);
  expectNear(stiff->velocity(), {0, 0}, "frozen");
  EXPECT_FLOAT_EQ(faceSize(), 1);
  EXPECT_FALSE(pad->swelling());
}

TEST_F(JumpZoneTest, EachKickSwellsTheFaceAndItSettlesAnEighthOfASecondAfterTheLast) {
  touch(ball, {0, 0.18f});
  EXPECT_FLOAT_EQ(faceSize(), JumpZone::kSwellSize);
  frames(4);
  float after4 = faceSize();
  EXPECT_LT(after4, JumpZone::kSwellSize);
  EXPECT_GT(after4, 1.05f);
  // A kick while swollen starts again from full size; it shrinks by 1.6 a second.
  touch(ball, {0, 0.18f});
  EXPECT_FLOAT_EQ(faceSize(), JumpZone::kSwellSize);
  frames(2);
  float a = faceSize();
  frames(1);
  EXPECT_NEAR(a - faceSize(), 1.6f * kStep, 1e-4f);
  frames(4);  // 0.1 s after the kick
  EXPECT_GT(faceSize(), 1);
  EXPECT_TRUE(pad->swelling());
  frames(2);  // 0.133 s: settled
  EXPECT_FLOAT_EQ(faceSize(), 1);
  EXPECT_FALSE(pad->swelling());
}

TEST_F(JumpZoneTest, AHeroFallingOnThePadFliesBackUpFarFasterThanItCame) {
  publishHero();
  place("Hero/Hand", {-4, 6, 0});
  place("Hero/Torso", {0, 1.2f, 0});
  part("Torso")->setVelocity({0, -3});
  frames(30);
  // A plain bounce gives back a fifth of the 3 m/s; the kick adds 5 x 100 N for one step on
  // the 3 kg torso, 2.8 m/s.
  EXPECT_GT(part("Torso")->velocity().y, 2.5f);
  EXPECT_GT(part("Torso")->position().y, 1.3f);
}
