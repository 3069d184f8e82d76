#include "mechanisms/saw.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "objects/hero_level.h"
#include "objects/object_fixture.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"

using namespace fallwise;

namespace {

class SawTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(fallwise::leveltest::fixtureObjects("saw"), {0, 6}, {0, 0});
    shuttle = find("Shuttle")->getComponent<SawOld>();
  }
  bool failed() { return manager().failCalled; }
  fw::Rigidbody* blade() { return find("Shuttle/Blade")->getComponent<fw::Rigidbody>(); }
  fw::Vec2 bladeAt() { return find("Shuttle/Blade")->transform().position().xy(); }
  // Holds the button's head down (or lets it up) for n frames.
  void button(bool down, int n) {
    // A head at -0.25 is below the -0.19 line where a button counts as down. The button reports
    // only after 0.1 s, so n must be above six frames for the saw to hear of it.
    find("Button/Head")->transform().setLocalPosition({0, down ? -0.25f : 0.0f, 0});
    frames(n);
  }
  // Puts the hero's hand on the blade.
  void touchBlade() {
    // The blade may be travelling, so its place is read at the moment of the touch. The hand is a
    // 0.2 box, which puts its lower edge 0.3 above the blade's centre.
    fw::Vec2 at = bladeAt();
    place("Hero/Hand", {at.x, at.y + 0.4f, 0});
    frames(2);
  }
  SawOld* shuttle = nullptr;
};

TEST_F(SawTest, TheDiscSpinsAtItsSpeedWhateverHitsIt) {
  fw::Rigidbody* disc = find("Saw/Disc")->getComponent<fw::Rigidbody>();
  EXPECT_TRUE(find("Saw/Disc")->getComponent<Saw::CollReceiver>());
  frames(2);
  EXPECT_NEAR(disc->angularVelocity(), 360, 1);
  // Stands for a hit that reverses the disc. One frame must bring back 360, so a speed set just
  // once at the start would fail here.
  disc->setAngularVelocity(-50);
  frames(1);
  EXPECT_NEAR(disc->angularVelocity(), 360, 1);
}

TEST_F(SawTest, TheSpinningDiscKillsOnTouchOnceTheHeroIsThere) {
  // A stand-in that is not the hero yet touches it safely.
  place("Hero/Hand", {0, 0.6f, 0});
  frames(3);
  EXPECT_FALSE(failed());
  publishHero();
  // The hand is taken clear first, so the kill at the end comes from a new touch by the registered
  // hero.
  place("Hero/Hand", {0, 3, 0});
  frames(3);
  ASSERT_FALSE(failed());
  // Resting against the disc, not thrown at it.
  place("Hero/Hand", {0, 0.58f, 0});
  frames(2);
  EXPECT_TRUE(failed());
}

TEST_F(SawTest, AShuttlingBladeStartsOnItsRailAndStaysWithinIt) {
  EXPECT_NEAR(bladeAt().y, -4, 1e-4f);  // moved down onto the rail at start
  EXPECT_NEAR(bladeAt().x, 0.5f, 1e-4f);
  // The end markers are shrunk to nothing, yet the rail between them must keep its length of 4.
  EXPECT_EQ(find("Shuttle/A")->transform().localScale(), fw::Vec3(0, 0, 0));
  EXPECT_EQ(find("Shuttle/B")->transform().localScale(), fw::Vec3(0, 0, 0));
  ASSERT_TRUE(shuttle->newJoint);
  EXPECT_FLOAT_EQ(shuttle->railLength(), 4);
  EXPECT_EQ(shuttle->moveVec, fw::Vec2(2, 0));  // toward B first

  float lo = 1e9f, hi = -1e9f, offRail = 0;
  int turns = 0;
  // Matches the first direction, toward B, so the first frame is not counted as a turn.
  float lastVx = 2;
  // Eight seconds at 2 units a second: 0.75 s from x 0.5 to the right end, then about 2 s for each
  // crossing, which leaves room for at least three turns.
  for (int i = 0; i < 60 * 8; ++i) {
    frames(1);
    fw::Vec2 at = bladeAt();
    lo = std::min(lo, at.x);
    hi = std::max(hi, at.x);
    offRail = std::max(offRail, std::abs(at.y + 4));
    if ((shuttle->moveVec.x > 0) != (lastVx > 0)) ++turns;
    lastVx = shuttle->moveVec.x;
  }
  EXPECT_GE(turns, 3);
  // It turns within a tenth of a second's travel of either end and never leaves the span.
  EXPECT_GE(lo, -2.0f - 0.05f);
  EXPECT_LE(lo, -2.0f + 0.3f);
  EXPECT_LE(hi, 2.0f + 0.05f);
  EXPECT_GE(hi, 2.0f - 0.3f);
  EXPECT_LT(offRail, 0.05f);
  EXPECT_NEAR(blade()->angularVelocity(), 720, 1);
}

TEST_F(SawTest, ButtonsSwitchSpinningAndTravellingAndOnlyASpinningBladeKills) {
  publishHero();
  frames(30);
  button(true, 8);  // down for longer than the button's 0.1 s
  EXPECT_FALSE(shuttle->active);
  EXPECT_FALSE(shuttle->moving);
  frames(60);
  EXPECT_LT(blade()->velocity().length(), 0.1f) << "no longer driven";
  EXPECT_LT(std::abs(blade()->angularVelocity()), 100);
  touchBlade();
  EXPECT_FALSE(failed()) << "a blade at rest does not hurt";
  // Lifted off before the blade starts again, so that the restart happens clear of the hand.
  place("Hero/Hand", {0, 3, 0});
  frames(2);

  button(false, 8);
  EXPECT_TRUE(shuttle->active);
  EXPECT_TRUE(shuttle->moving);
  frames(2);
  EXPECT_NEAR(blade()->angularVelocity(), 720, 1);
  touchBlade();
  EXPECT_TRUE(failed());
}

TEST_F(SawTest, EachSwitchActsAlone) {
  struct Case {
    const char* message;
    bool spins, travels;
  } cases[] = {{"deactivateMoving", true, false}, {"deactivateRotation", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each message leaves its saw changed, so every case needs a new level and a new pointer into
    // it.
    loadLevel(fallwise::leveltest::fixtureObjects("saw"), {0, 6}, {0, 0});
    shuttle = find("Shuttle")->getComponent<SawOld>();
    frames(20);
    find("Shuttle")->sendMessage(c.message);
    frames(60);
    EXPECT_EQ(std::abs(blade()->angularVelocity()) > 700, c.spins);
    EXPECT_EQ(blade()->velocity().length() > 1, c.travels);
  }
}

}  // namespace

namespace {

// The shipped templates, as the levels place them.
TEST_F(SawTest, TheShippedSawsShuttleSpinHumAndKill) {
  loadLevel(R"(,
    {"template": "objects/ShuttleSaw", "name": "Shuttle", "position": [0, -4]},
    {"template": "objects/Saw", "name": "Disc", "position": [0, 0]})",
            {0, 6}, {0, -9.8f});
  publishHero();
  // Fetched afresh, because the loadLevel above replaced the scene that the shuttle member points
  // into.
  auto* s = find("Shuttle")->getComponent<SawOld>();
  auto* hum = find("Shuttle")->getComponent<fw::AudioSource>();
  ASSERT_TRUE(s && hum);
  EXPECT_FLOAT_EQ(s->railLength(), 4);
  EXPECT_TRUE(hum->isPlaying());
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 60 * 6; ++i) {
    frames(1);
    float x = find("Shuttle/Blade")->transform().position().x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  EXPECT_LT(lo, -1.5f);
  EXPECT_GT(hi, 1.5f);
  EXPECT_NEAR(find("Shuttle/Blade")->transform().position().y, -4, 0.05f) << "gravity does not pull it off";
  find("Shuttle")->sendMessage("deactivateRotation");
  EXPECT_FALSE(hum->isPlaying());
  find("Shuttle")->sendMessage("activateRotation");
  EXPECT_TRUE(hum->isPlaying());

  // The pinned disc stays where it is and kills on touch.
  place("Hero/Hand", {0, 0.7f, 0});
  frames(3);
  EXPECT_TRUE(failed());
  EXPECT_NEAR(find("Disc/Disc")->transform().position().y, 0, 0.01f);
}

}  // namespace
