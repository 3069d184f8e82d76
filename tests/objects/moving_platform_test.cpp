/*
 * Tests two movers, the platform and the wall, at three levels. PlatformPathTest calls advance()
 * by hand and compares the planned position with times worked out on paper. PlatformRideTest runs
 * the full physics with a hero and a crate on the deck and records the first moment either leaves
 * it. MovingWallTest sweeps a wall through a weightless level and checks what it smashes, whom it
 * kills and when it stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/physics_controller.h"
#include "hero/hero_fixture.h"
#include "hero_level.h"
#include "object_fixture.h"
#include "objects/moving_platform.h"
#include "objects/moving_wall.h"
#include "platform/log/log.h"
#include "platform/scene/scene_loader.h"

using namespace fallwise;

namespace {

// The planned path alone: a platform object with no physics around it.
class PlatformPathTest : public fwtest::EngineTest {
 protected:
  // The settings are spliced in after the component's type and a comma, so they must be a
  // non-empty list of JSON pairs without a leading comma. Each call replaces the scene, so a
  // reference from an earlier call must not be used afterwards.
  MovingPlatform& platform(const std::string& settings) {
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(
        R"({"version": 1, "objects": [{"name": "P", "position": [2, 1, 0.5],
            "components": [{"type": "MovingPlatform", )" + settings + "}]}]}",
        "test", "Test"));
    auto* p = fw::Engine::instance().scene()->find("P")->getComponent<MovingPlatform>();
    p->activate();
    return *p;
  }
  // Runs the path for `seconds` in frames of 1/60 s and answers the planned x, y.
  static fw::Vec2 run(MovingPlatform& p, float seconds) {
    // Rounding keeps a product that lands just under a whole number from losing a frame. The path
    // is not reset, so successive calls on one platform add up.
    for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) p.advance(1.0f / 60);
    return p.planned;
  }
};

TEST_F(PlatformPathTest, ShuttlesInsideItsBoxPausingAtEachEnd) {
  MovingPlatform& p = platform(R"("right": 3, "wayX": 1, "speed": 1, "stayTime": 0.5)");
  EXPECT_TRUE(fw::Log::contains("activated"));
  // The box is the start position widened by the settings, here x 2 to 2 + 3; the object's depth
  // of 0.5 is not carried into it.
  EXPECT_EQ(p.minPos, fw::Vec3(2, 1, 0));
  EXPECT_EQ(p.maxPos, fw::Vec3(5, 1, 0));
  // Within a frame per pause (1/60 unit at this speed) of the times worked out by hand.
  const float frame = 1.0f / 60 + 1e-4f;
  // Times add up from here: 1.5 s is halfway, 3.1 s is in the first pause (3 to 3.5 s), 3.7 s is
  // 0.2 s into the way back, 6.8 s is in the second pause (6.5 to 7 s), and 7.1 s is 0.1 s into
  // the next trip.
  EXPECT_NEAR(run(p, 1.5f).x, 3.5f, frame);
  EXPECT_NEAR(run(p, 1.6f).x, 5.0f, 1e-4f) << "stops at the end (3 s)";
  EXPECT_NEAR(run(p, 0.3f).x, 5.0f, 1e-4f) << "and waits there";
  EXPECT_NEAR(run(p, 0.3f).x, 4.8f, frame) << "then comes back (3.5 s)";
  EXPECT_NEAR(run(p, 2.8f).x, 2.0f, 1e-4f) << "to its start (6.5 s)";
  EXPECT_NEAR(run(p, 0.3f).x, 2.0f, 1e-4f);
  EXPECT_NEAR(run(p, 0.3f).x, 2.1f, 2 * frame) << "and goes again (7 s)";
  EXPECT_FLOAT_EQ(p.planned.y, 1.0f);
}

TEST_F(PlatformPathTest, TheFirstWayAndTheTurns) {
  // mulX and mulY are signed speeds: way times speed at the start, plain speed with a sign after a
  // turn. In the third case x goes from 2 to 3 at speed 2 in 0.5 s, waits 0.1 s, and comes back at
  // speed 1 for the remaining 0.5 s, ending at 2.5 with mulX -1.
  struct Case {
    const char* what;
    std::string settings;
    float seconds;
    fw::Vec2 want;
    float mulX, mulY;
  } cases[] = {
      {"way -1 starts left", R"("left": 2, "right": 2, "wayX": -1, "speed": 1)", 1, {1, 1}, -1, 0},
      {"way 2 starts at twice the speed", R"("right": 4, "wayX": 2, "speed": 1)", 1, {4, 1}, 2, 0},
      {"after a turn the speed is speed", R"("right": 1, "wayX": 2, "speed": 1, "stayTime": 0.1)", 1.1f, {2.5f, 1},
       -1, 0},
      {"up and down, no pause", R"("up": 1, "down": 1, "wayY": -1, "speed": 2)", 0.75f, {2, 0.5f}, 0, 2},
      // y turns at 0.5 s and its pause holds x too.
      {"both axes, one pause", R"("right": 4, "up": 1, "wayX": 1, "wayY": 1, "speed": 2, "stayTime": 1)", 1.75f,
       {3.5f, 1.5f}, 2, -2},
  };
  // In the last case x and y both move 1 unit in 0.5 s, wait until 1.5 s, and move 0.5 in the last
  // 0.25 s. Only y has turned, so x reaches 3.5 with mulX still 2 while y is back at 1.5 with mulY
  // -2.
  for (const Case& c : cases) {
    MovingPlatform& p = platform(c.settings);
    fw::Vec2 at = run(p, c.seconds);
    EXPECT_NEAR(at.x, c.want.x, 0.05f) << c.what;
    EXPECT_NEAR(at.y, c.want.y, 0.05f) << c.what;
    EXPECT_FLOAT_EQ(p.mulX, c.mulX) << c.what;
    EXPECT_FLOAT_EQ(p.mulY, c.mulY) << c.what;
  }
}

TEST_F(PlatformPathTest, APlatformWithoutABodyIsGivenAKinematicOne) {
  // Wall pieces started by the wall manager carry only a collider.
  MovingPlatform& p = platform(R"("right": 3, "wayX": 1, "speed": 1)");
  auto* rb = p.gameObject().getComponent<fw::Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_TRUE(rb->isKinematic);
  p.activate();  // again, as a second button press would
  // The body must be the same one, so activating twice does not stack a second Rigidbody on the
  // platform.
  EXPECT_EQ(p.gameObject().getComponent<fw::Rigidbody>(), rb);
}

// The real hero and a crate riding a platform in a closed room.
class PlatformRideTest : public herotest::HeroTest {
 protected:
  void ride(const std::string& platformSettings, fw::Vec2 platformAt, float seconds) {
    herotest::RoomOptions o = herotest::roomAt({platformAt.x - 0.6f, platformAt.y + 1.4f}, 18, 10);
    // The platform is active from loading. The crate's centre is 0.5 above the platform's, which
    // is half the deck's height (0.2) plus half the crate's (0.3), so it starts flush on the deck.
    o.extra = R"(,{"template": "objects/MovingPlatform", "name": "Lift", "position": [)" + herotest::num(platformAt.x) +
              ", " + herotest::num(platformAt.y) + R"(], "scale": [3.2, 0.4],
                "overrides": [{"path": ".", "type": "MovingPlatform", "active": true, )" + platformSettings + R"(}]},
              {"name": "Crate", "position": [)" + herotest::num(platformAt.x + 0.9f) + ", " +
              herotest::num(platformAt.y + 0.5f) + R"(],
               "components": [{"type": "Rigidbody", "mass": 1}, {"type": "BoxCollider", "size": [0.6, 0.6]},
                              {"type": "GraviObject"}]})";
    room(herotest::PlayerType::Man, o);
    frames(2);
    ASSERT_TRUE(doll());
    lift = fw::Engine::instance().scene()->find("Lift");
    crate = fw::Engine::instance().scene()->find("Crate");
    // Settle on the resting platform first: it starts moving at once, so compare from here.
    for (int i = 0, n = int(seconds * 60); i < n; ++i) {
      frames(1);
      track("hero", doll()->getMainRigidbody()->position());
      track("crate", crate->transform().position());
      // Counts from the start of tracking, so frame numbers in `lost` leave out the two frames run
      // before it.
      ++frame;
    }
  }
  // How far the rider has drifted along the deck, and whether it stays on top of it.
  void track(const char* who, fw::Vec3 at3) { track(who, fw::Vec2{at3.x, at3.y}); }
  // 1.6 is half the deck's width of 3.2, so a rider is lost once its centre is past an edge, below
  // the platform's centre, or more than 1.8 above it. Only the first loss is kept, since later
  // ones would hide where the trouble began.
  void track(const char* who, fw::Vec2 at) {
    fw::Vec3 l = lift->transform().position();
    float dx = at.x - l.x, dy = at.y - l.y;
    if (std::abs(dx) > 1.6f || dy < 0 || dy > 1.8f) {
      if (lost.empty()) lost = std::string(who) + " left the deck at frame " + std::to_string(frame) + " (" +
                               std::to_string(dx) + ", " + std::to_string(dy) + ")";
    }
  }
  fw::Ref<fw::GameObject> lift, crate;
  std::string lost;
  int frame = 0;
};

TEST_F(PlatformRideTest, AHorizontalShuttleCarriesTheHeroAndACrate) {
  // One round trip is 2 * 5 / 1.5 s of travel plus two pauses of 0.5 s, about 7.67 s. Two of them
  // and one second make 16.33 s, which leaves the lift 1.5 to the right of its start.
  ride(R"("left": 0, "right": 5, "wayX": 1, "speed": 1.5, "stayTime": 0.5)", {-3, -3.2f}, 2 * (2 * 5 / 1.5f + 1) + 1);
  EXPECT_EQ(lost, "");
  EXPECT_NEAR(lift->transform().position().x, -3 + 1.5f * 1, 0.15f) << "two full shuttles and a second more";
}

TEST_F(PlatformRideTest, AVerticalShuttleCarriesTheHeroAndACrate) {
  // The way down is the harder half: the deck sinks from under the riders, and nothing but their
  // own fall keeps them on it.
  ride(R"("up": 4, "down": 0, "wayY": 1, "speed": 1.5, "stayTime": 0.5)", {0, -4.0f}, 2 * (2 * 4 / 1.5f + 1) + 1);
  EXPECT_EQ(lost, "");
}

TEST_F(PlatformRideTest, ThePlatformMovesAsAKinematicBodyOnThePlannedPath) {
  // One second is well inside the first leg, which takes 3 s at this speed, so no turn or pause
  // disturbs the velocity and the lag measured below.
  ride(R"("right": 3, "wayX": 1, "speed": 1, "stayTime": 0.5)", {-3, -3.2f}, 1);
  auto* p = lift->getComponent<MovingPlatform>();
  auto* rb = lift->getComponent<fw::Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_TRUE(rb->isKinematic);
  frames(1);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
  frames(1);
  EXPECT_NEAR(lift->transform().position().x, p->planned.x - 1.0f / 60, 1e-3f) << "one frame behind its plan";
}

// ---- the moving wall ---------------------------------------------------------------------------

class MovingWallTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(fallwise::leveltest::fixtureObjects("moving_wall"), {4, 0}, {0, 0});
    wall = find("Crusher");
  }
  float wallX() { return wall->transform().position().x; }
  fw::Ref<fw::GameObject> wall;
};

TEST_F(MovingWallTest, SweepsRightAtItsSpeedKeepingItsHeightAndDepth) {
  ASSERT_EQ(MovingWall::instance, wall->getComponent<MovingWall>());
  frames(60);
  // The wall starts at x -6 with speed 3 and has made 59 steps after 60 frames, which puts it at
  // -3.05. The tolerance is just over one step of 0.05.
  EXPECT_NEAR(wallX(), -6 + 3 * 59.0f / 60, 0.06f);
  EXPECT_FLOAT_EQ(wall->transform().position().y, 0);
}

TEST_F(MovingWallTest, SmashesALooseBodyLeavingABurstForASecondAndPassesStaticOnes) {
  publishHero();
  fw::Ref<fw::GameObject> box = find("Box"), post = find("Post");
  // At 55 frames the face has come to about x -2.75, still short of the box's side at -2.25. The
  // 20 frames that follow take it past the contact, which falls near frame 65.
  frames(55);  // the wall's face reaches the box's side after about 1.08 s
  ASSERT_LT(wallX() + 0.5f, -2.25f);
  EXPECT_TRUE(box);
  frames(20);
  EXPECT_FALSE(box);
  fw::Ref<fw::GameObject> bang = find("Bang");
  ASSERT_TRUE(bang);
  EXPECT_NEAR(bang->transform().position().x, -2, 0.2f);
  // This is frame 137, about 72 frames after the contact, so a burst that lasts one second must be
  // gone.
  frames(62);
  EXPECT_FALSE(bang) << "the burst is gone a second later";
  EXPECT_TRUE(post) << "walls without a body are left standing";
  EXPECT_FALSE(manager().isGameEnded());
}

TEST_F(MovingWallTest, KillsTheHeroAndStopsAtTheEndOfTheGame) {
  publishHero();
  place("Hero/Hand", {-3, 0, 0});  // the hand lies in the way
  frames(120);
  ASSERT_TRUE(manager().ballDamaged);
  float stoppedAt = wallX();
  // Left running, the wall would be near x 0 after 120 frames, so a stop short of -2.4 can only
  // come from the hero's death.
  EXPECT_LT(stoppedAt, -3 + 0.5f + 0.1f) << "stops the instant the hero dies";
  frames(60);
  EXPECT_FLOAT_EQ(wallX(), stoppedAt);
  EXPECT_TRUE(find("Hero/Hand")) << "the hero is not smashed";
}

TEST_F(MovingWallTest, PausesWhilePhysicsIsStoppedAndStopsOnAWin) {
  publishHero();
  // This small level has no physics controller of its own: give the wall one to watch.
  auto* phys = find("Level")->addComponent<PhysicsController>();
  wall->getComponent<MovingWall>()->phys = phys;
  frames(10);
  phys->_active = false;
  // Read with no frame in between, so the equality below also rules out one last step after the
  // switch.
  float x = wallX();
  frames(30);
  EXPECT_FLOAT_EQ(wallX(), x);
  phys->_active = true;
  frames(30);
  // Half a second at speed 3 is 1.5 units, so more than 1 shows that the wall is moving at its
  // pace again.
  EXPECT_GT(wallX(), x + 1);
  manager().ballInTarget();
  x = wallX();
  frames(30);
  EXPECT_FLOAT_EQ(wallX(), x);
}

TEST_F(MovingWallTest, TheInstanceIsClearedWithTheWall) {
  fw::destroy(wall.get());
  frames(1);
  // The static pointer outlives the scene, so without this reset it would point at a destroyed
  // wall.
  EXPECT_EQ(MovingWall::instance, nullptr);
}

}  // namespace
