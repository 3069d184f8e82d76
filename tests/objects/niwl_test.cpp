/*
 * Measures how the fog slows the bodies inside it, in a weightless level where no other force
 * changes their speed. Tests place a body, let a frame pass so the zone can notice it, then give
 * it a slow drift and compare the speed one frame later.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hero_level.h"
#include "object_fixture.h"
#include "objects/niwl.h"
#include "platform/time/time.h"

using namespace fallwise;
using namespace fallwise::leveltest;

namespace {

class NiwlTest : public HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(fixtureObjects("niwl"), {-1, -1}, {0, 0});
    fog = find("Fog")->getComponent<Niwl>();
    publishHero();
    // With the hand outside, the torso is the only one of the two in the fog, and the case table
    // can move each by itself.
    place("Hero/Hand", {6, 0, 0});  // the hand waits outside
    frames(2);
    ASSERT_TRUE(fog->ballRigid);
  }
  void TearDown() override {
    // The time scale is global, so it is put back before the next test runs.
    fw::Time::setTimeScale(1);
    HeroLevelTest::TearDown();
  }
  fw::Rigidbody* body(const std::string& path) { return find(path)->getComponent<fw::Rigidbody>(); }
  // Sets a slow drift on `path`, lets one frame pass and answers the speed left.
  float speedAfterAFrame(const std::string& path, float v0 = 0.6f) {
    body(path)->setVelocity({v0, 0});
    frames(1);
    return body(path)->velocity().x;
  }
  Niwl* fog = nullptr;
};

}  // namespace

TEST_F(NiwlTest, EachStepBrakesByFrictionTimesItsOwnLength) {
  // At scale 1 one step of 1/60 s; at 0.5 one of 1/120 s; at 2 two of 1/60 s.
  struct Case {
    float timeScale;
    int steps;
    float dt;
  } cases[] = {{1, 1, 1.0f / 60}, {0.5f, 1, 1.0f / 120}, {2, 2, 1.0f / 60}, {3, 3, 1.0f / 60}};
  for (const Case& c : cases) {
    fw::Time::setTimeScale(c.timeScale);
    place("Loose", {-1, 1, 0});
    frames(1);
    // Each step multiplies the speed by 1 - friction * dt, with a friction of 3. At scale 1 that
    // is 0.6 * 0.95 = 0.57; at scale 2 there are two such steps, 0.6 * 0.95 * 0.95 = 0.5415.
    float want = 0.6f * std::pow(1 - 3 * c.dt, float(c.steps));
    EXPECT_NEAR(speedAfterAFrame("Loose"), want, 1e-4f) << "scale " << c.timeScale;
    EXPECT_NEAR(fw::PhysicsWorld::current().stepLength(), c.dt, 1e-7f);
  }
}

TEST_F(NiwlTest, WithoutFrictionTheZoneDoesNothing) {
  fog->friction = 0;
  EXPECT_FLOAT_EQ(speedAfterAFrame("Loose"), 0.6f);
  EXPECT_FLOAT_EQ(speedAfterAFrame("Hero/Torso"), 0.6f);
}

TEST_F(NiwlTest, WhatItBrakes) {
  const float braked = 0.6f * (1 - 3.0f / 60);
  struct Case {
    const char* what;
    bool grabPlayer, grabObjects;
    const char* body;
    fw::Vec3 at;
    float want;
  } cases[] = {
      {"the torso", true, true, "Hero/Torso", {-1, -1, 0}, braked},
      {"the torso, player off", false, true, "Hero/Torso", {-1, -1, 0}, 0.6f},
      {"a hand in the fog, the torso out", true, true, "Hero/Hand", {1, -1, 0}, 0.6f},
      {"a gravity-following box", true, true, "Loose", {-1, 1, 0}, braked},
      {"a gravity-following box, objects off", true, false, "Loose", {-1, 1, 0}, 0.6f},
      {"a box that ignores gravity turns", true, true, "Plain", {1, 1, 0}, 0.6f},
  };
  for (const Case& c : cases) {
    fog->grabPlayer = c.grabPlayer;
    fog->grabObjects = c.grabObjects;
    place("Hero/Torso", {-1, -1, 0});
    place("Hero/Hand", {6, 0, 0});
    place(c.body, c.at);
    // The hand's case needs the torso outside, to show that a hand in the fog is not braked.
    if (std::string(c.body) == "Hero/Hand") place("Hero/Torso", {-6, -1, 0});
    frames(1);
    EXPECT_NEAR(speedAfterAFrame(c.body), c.want, 1e-4f) << c.what;
  }
}

TEST_F(NiwlTest, ABodyCrossingTheFogComesOutSlower) {
  place("Plain", {-4, 1, 0});
  place("Loose", {-4, -1, 0});
  body("Plain")->setVelocity({4, 0});
  body("Loose")->setVelocity({4, 0});
  frames(120);
  EXPECT_FLOAT_EQ(body("Plain")->velocity().x, 4);
  // Steady braking at 3 per second for 0.9 s leaves 4 * exp(-2.7), about 0.27, so the body must
  // have lost over nine tenths of its speed.
  EXPECT_LT(body("Loose")->velocity().x, 4 * std::exp(-3.0f * 0.9f));
}
