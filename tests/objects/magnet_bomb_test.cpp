/*
 * Checks the bomb's pull first as plain arithmetic through the static pull(), then in a weightless
 * level where the bomb is drawn to the hero at the origin. The level tests start with level(),
 * which loads the scene, sets the law and strength, and waits until the bomb has found its player.
 * After that they measure the speed gained in one step, or let the bomb run into the hero and read
 * the manager's ballDamaged flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hero_level.h"
#include "object_fixture.h"
#include "objects/magnet_bomb.h"
#include "progress/local_settings.h"

using namespace fallwise;
using namespace fallwise::leveltest;
using Law = MagnetBomb::AttractLaw;

namespace {

constexpr float kTick = 1.0f / 60.0f;

float length(fw::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

class MagnetBombTest : public HeroLevelTest {
 protected:
  // Call this first in a test, since bomb and body are null until then; calling it again loads a
  // new scene and fetches both anew. The wait of 8 frames is 0.13 s, just over one search
  // interval.
  void level(Law law, float k) {
    loadLevel(fixtureObjects("magnet_bomb"), {0, 0}, {0, 0});
    bomb = find("Bomb")->getComponent<MagnetBomb>();
    bomb->attractLaw = law;
    bomb->magnitForce = k;
    body = find("Bomb")->getComponent<fw::Rigidbody>();
    publishHero();
    place("Hero/Hand", {0, 4, 0});  // out of the bomb's way
    frames(8);  // the bomb looks for the hero every 0.1 s
    ASSERT_TRUE(bomb->player);
  }
  // The speed one frame of pull gives the bomb, resting at `at`.
  fw::Vec2 pullFrom(fw::Vec3 at) {
    place("Bomb", at);
    frames(1);  // the pull set in this frame's tick acts on the next step
    // The second placing undoes what the first frame did to the bomb, so the answered velocity is
    // the gain of a single step taken from `at`.
    place("Bomb", at);
    frames(1);
    return body->velocity();
  }
  MagnetBomb* bomb = nullptr;
  fw::Rigidbody* body = nullptr;
};

}  // namespace

TEST(MagnetBombLaw, PullStrengthByLawAndDistance) {
  // r points from the bomb to the hero. Linear gives k along r whatever the distance: k 2 and r
  // (3, 4) give 2 * (0.6, 0.8) = (1.2, 1.6). LikeGForce gives k * heroMass * bombMass / |r|,
  // falling with the distance and not with its square: 2 * 3 * 1 / 4 = 1.5. At zero distance there
  // is no direction, and the expected pull is zero.
  struct Case {
    const char* what;
    Law law;
    float k;
    fw::Vec3 r;
    float heroMass, bombMass;
    fw::Vec2 want;
  } cases[] = {
      {"linear, near", Law::Linear, 2, {1, 0, 0}, 3, 1, {2, 0}},
      {"linear, far", Law::Linear, 2, {0, -8, 0}, 3, 1, {0, -2}},
      {"linear ignores masses", Law::Linear, 2, {3, 4, 0}, 9, 5, {1.2f, 1.6f}},
      {"like gravity at 4", Law::LikeGForce, 2, {4, 0, 0}, 3, 1, {1.5f, 0}},
      {"like gravity at 2: twice", Law::LikeGForce, 2, {2, 0, 0}, 3, 1, {3, 0}},
      {"like gravity at 1: four times", Law::LikeGForce, 2, {1, 0, 0}, 3, 1, {6, 0}},
      {"like gravity grows with both masses", Law::LikeGForce, 1, {0, 2, 0}, 2, 3, {0, 3}},
      {"depth counts in the distance", Law::Linear, 1, {0, 3, 4}, 1, 1, {0, 0.6f}},
      {"no strength", Law::LikeGForce, 0, {1, 1, 0}, 3, 1, {0, 0}},
      {"linear on the spot", Law::Linear, 2, {0, 0, 0}, 3, 1, {0, 0}},
      {"like gravity on the spot", Law::LikeGForce, 2, {0, 0, 0}, 3, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    fw::Vec2 f = MagnetBomb::pull(c.law, c.k, c.r, c.heroMass, c.bombMass);
    EXPECT_NEAR(f.x, c.want.x, 1e-5f) << c.what;
    EXPECT_NEAR(f.y, c.want.y, 1e-5f) << c.what;
  }
}

TEST_F(MagnetBombTest, OnlyTheBombIsPulledTowardTheHero) {
  level(Law::LikeGForce, 2);
  fw::Vec2 at4 = pullFrom({4, 0, 0});
  fw::Vec2 at2 = pullFrom({2, 0, 0});
  // k x torso mass x bomb mass (1) / |r| newtons for one step.
  const float m = find("Hero/Torso")->getComponent<fw::Rigidbody>()->mass;
  EXPECT_NEAR(at4.x, -2.0f * m / 4 * kTick, 1e-4f);
  EXPECT_NEAR(at2.x, -2.0f * m / 2 * kTick, 1e-4f);
  EXPECT_NEAR(at4.y, 0, 1e-5f);
  auto* torso = find("Hero/Torso")->getComponent<fw::Rigidbody>();
  // The pull has no reaction: the torso stays at rest while the bomb gains speed.
  EXPECT_NEAR(length(torso->velocity()), 0, 1e-6f);

  level(Law::Linear, 2);
  EXPECT_NEAR(length(pullFrom({4, 0, 0})), 2 * kTick, 1e-4f);
  EXPECT_NEAR(length(pullFrom({0, -7, 0})), 2 * kTick, 1e-4f);
  // The length alone does not tell a pull from a push, so the sign is checked too: from below the
  // hero the bomb must move up.
  EXPECT_GT(pullFrom({0, -7, 0}).y, 0);
}

TEST_F(MagnetBombTest, ABombWithoutStrengthLiesStill) {
  level(Law::LikeGForce, 0);
  frames(60);
  EXPECT_NEAR(length(body->velocity()), 0, 1e-6f);
  EXPECT_NEAR(body->position().x, 4, 1e-5f);
}

TEST_F(MagnetBombTest, ReachingTheHeroKillsItAndOtherBodiesDoNot) {
  level(Law::Linear, 6);
  // A box between them: the bomb pushes it into the hero, and only the box touches him.
  place("Box", {2.2f, 0, 0});
  frames(120);
  EXPECT_FALSE(manager().ballDamaged);
  // Shows that the bomb really pushed the box from 2.2 toward the hero, so the undamaged hero
  // above is not just the result of nothing having moved.
  EXPECT_LT(find("Box")->transform().position().x, 1.5f);
  fw::destroy(find("Box"));
  frames(60);
  EXPECT_TRUE(manager().ballDamaged);
}

TEST_F(MagnetBombTest, WithTheImmortalSettingTheTouchDoesNothingAndThePullGoesOn) {
  fallwise::localSettings().immortalCheat = true;
  level(Law::Linear, 6);
  frames(120);
  EXPECT_FALSE(manager().ballDamaged);
  // Still pressed against the hero by the pull.
  frames(2);
  EXPECT_LT(body->position().x, 1);
  // Positive x leads away from the hero, so this rules out a bomb that bounces off him.
  EXPECT_LT(body->velocity().x, 0.5f);
  fallwise::localSettings().immortalCheat = false;
}

TEST_F(MagnetBombTest, TheLightRidesWithTheBombAtItsDepthAndGoesWithIt) {
  level(Law::Linear, 3);
  frames(10);
  ASSERT_TRUE(bomb->lightObj);
  fw::Vec3 light = bomb->lightObj->transform().position();
  fw::Vec3 at = bomb->transform().position();
  EXPECT_NEAR(light.x, at.x, 0.1f);
  EXPECT_NEAR(light.y, at.y, 0.1f);
  EXPECT_FLOAT_EQ(light.z, -0.25f);
  // Held separately because bomb, and the lightObj field in it, must not be read once the bomb is
  // destroyed.
  fw::Ref<fw::GameObject> lamp = bomb->lightObj;
  bomb->setLight(true);  // changes nothing
  EXPECT_TRUE(bomb->lightObj);
  fw::destroy(&bomb->gameObject());
  frames(1);
  EXPECT_FALSE(lamp);
}
