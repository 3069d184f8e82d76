/*
 * Plays a boss fight in a small physics room and checks its rules frame by frame, at 60 frames to
 * the second. The fixture loads the room, and tests then act on the boss through real contacts,
 * with touchPanel() and throwBomb(), or by direct calls such as bombTouch() and setLives(). A lit
 * panel switches the lasers off and leaves the boss adrift for five seconds; a bomb costs a life
 * and starts a second of recovery; the last life starts a timed death sequence. The helpers run
 * frames themselves, so the timings in the tests have to count those too.
 */
#include "bosses/boss2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/physics_controller.h"
#include "objects/hero_level.h"
#include "objects/object_fixture.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"

namespace fallwise {
namespace {

// The boss at the origin in a closed room, its panel low on the left, two bombs on the right, a
// wall that can stand between it and the hero; no gravity unless a test gives some.
class Boss2Test : public leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    std::string text = leveltest::heroLevel(leveltest::fixtureObjects("boss2"), {-8, 3});
    const std::string lm = R"({"type": "LevelManager"})";
    // Adds a PhysicsController next to the LevelManager by editing the level's text. The match is
    // on the exact spelling: if the level wrote it differently, find would give npos and replace
    // would throw.
    text.replace(text.find(lm), lm.size(), lm + R"(, {"type": "PhysicsController"})");
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(text, "test", "Test"));
    publishHero();
    fw::PhysicsWorld::current().setGravity({0, 0});
    boss = find("Boss")->getComponent<Boss2>();
    // Lets the boss finish setting up; tests read its cannons, panels and stay points straight
    // after this.
    frames(2);
  }
  // The hero stays alive whatever the beams do (tests that are not about them).
  void harmless() {
    // Clears the hero only from the cannons that exist now, so it has to come after SetUp and be
    // repeated after another one. He can still touch panels.
    for (auto& c : boss->cannonsBeh) c->player.reset();
  }
  // Two frames give the contact time to register. The hero then goes back to his starting place,
  // so that he is not still on the panel when it lights again.
  void touchPanel() {
    place("Hero/Torso", {-6, -4, 0});
    frames(2);
    place("Hero/Torso", {-8, 3, 0});
  }
  // A bomb hit through the body's contact, as in play: the bomb dropped onto the body.
  void throwBomb(const char* name = "Bomb") {
    // The bomb rises from below at 6 units a second, about 0.6 units in the six frames, so the
    // body has to be near the origin for it to hit.
    place(name, {0, -1.5f, 0});
    find(name)->getComponent<fw::Rigidbody>()->setVelocity({0, 6});
    frames(6);
  }
  bool failed() { return manager().ballDamaged; }
  std::string face() { return find("Boss/Body/Face")->getComponent<fw::SkeletonAnimation>()->currentAnimation(); }
  Boss2::Control* panel() { return find("Panel")->getComponent<Boss2::Control>(); }
  // Degrees the first cannon turns over one second.
  float orbitRate() {
    // A plain difference, so it needs an angle that does not wrap during the second. Calling this
    // also moves the game on by 60 frames.
    float a = boss->cannonsBeh[0]->curAng;
    frames(60);
    return boss->cannonsBeh[0]->curAng - a;
  }

  Boss2* boss = nullptr;
};

TEST_F(Boss2Test, SetsUpItsCannonsPanelsAndStayPoints) {
  ASSERT_EQ(boss->cannonsBeh.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    Boss2::Cannon* c = boss->cannonsBeh[i].get();
    EXPECT_EQ(c->transform().parent(), nullptr) << "cannons leave the boss for the scene root";
    // Cannons start 120 degrees apart. Adding 360 before fmod keeps the result positive, and the 2
    // degrees allow for the turn made during SetUp, about 1 degree in two frames at 30 a second.
    EXPECT_NEAR(std::fmod(c->curAng - 120.0f * i + 360.0f, 360.0f), 0, 2);
    fw::Vec3 p = c->transform().position();
    EXPECT_NEAR(std::hypot(p.x, p.y), boss->cannonRad, 0.05f);
    EXPECT_TRUE(c->beamShown());
  }
  ASSERT_TRUE(panel());
  EXPECT_TRUE(panel()->isActive());
  EXPECT_EQ(boss->stayPoints.size(), 1u);
  EXPECT_FALSE(find("Boss/Trajectory")) << "the trajectory goes at set-up";
}

TEST_F(Boss2Test, APanelDisorientsItForFiveSeconds) {
  harmless();
  touchPanel();
  EXPECT_FALSE(boss->activated);
  EXPECT_FALSE(boss->lazerOn);
  EXPECT_FALSE(panel()->isActive());
  EXPECT_EQ(boss->lastUsedPanel.get(), panel());
  EXPECT_EQ(face(), "damage");
  frames(2);
  for (auto& c : boss->cannonsBeh) EXPECT_FALSE(c->beamShown()) << "no beam while disoriented";
  // Knocked aside while disoriented, it stays there: nothing pulls it back to its point.
  boss->rigid->moveTo({1, 0}, 0);
  frames(30);
  EXPECT_NEAR(boss->transform().position().x, 1, 0.05f);
  // The 36 taken off are the 2 + 2 + 30 frames already run since the touch began, and 2 to spare.
  // This stops at frame 298, and the next four frames pass 300.
  frames(5 * 60 - 36);
  EXPECT_FALSE(boss->lazerOn) << "just before the 5 s";
  frames(4);
  EXPECT_TRUE(boss->activated);
  EXPECT_TRUE(boss->lazerOn);
  EXPECT_TRUE(panel()->isActive()) << "an unused panel lights again";
  EXPECT_FALSE(boss->lastUsedPanel);
  EXPECT_EQ(face(), "damage") << "until the next hit's recovery";
  frames(300);
  EXPECT_NEAR(boss->transform().position().x, 0, 0.05f) << "the spring brings it back";
}

// A used panel shows its spent face over the dark one, so it still reads against a dark level.
TEST_F(Boss2Test, AUsedPanelShowsItsSpentFaceUntilItLightsAgain) {
  harmless();
  fw::GameObject* spent = find("Panel/Spent");
  ASSERT_TRUE(spent);
  EXPECT_FALSE(spent->activeSelf());
  touchPanel();
  EXPECT_TRUE(spent->activeSelf());
  EXPECT_FALSE(find("Panel/Light")->activeSelf());
  // Lit by hand instead of waiting out the five seconds; the boss is still disoriented, and that
  // does not prevent it.
  panel()->activate();
  EXPECT_FALSE(spent->activeSelf());
  EXPECT_TRUE(find("Panel/Light")->activeSelf());
  panel()->deactivate();
  EXPECT_TRUE(spent->activeSelf()) << "a panel darkened by a checkpoint looks spent too";
}

TEST_F(Boss2Test, APanelDoesNothingWhileTheLasersAreOff) {
  harmless();
  touchPanel();
  panel()->activate();  // lit again while the boss is still disoriented
  touchPanel();
  EXPECT_TRUE(panel()->isActive()) << "touched with the lasers off: stays lit";
}

TEST_F(Boss2Test, AHitEndsTheDisorientation) {
  harmless();
  touchPanel();
  // Leaves about three of the five seconds on the panel's timer when the bomb hits.
  frames(2 * 60);
  throwBomb();
  EXPECT_EQ(boss->lives(), 2);
  EXPECT_FALSE(find("Bomb")->activeSelf()) << "the bomb is used up";
  EXPECT_TRUE(find("Disk")->activeSelf()) << "the data disk shows";
  EXPECT_TRUE(boss->activated) << "it moves again at once";
  EXPECT_TRUE(boss->immortal);
  EXPECT_FALSE(boss->lazerOn);
  EXPECT_EQ(boss->sparks.size(), 4u) << "it bleeds";
  frames(60);
  EXPECT_TRUE(boss->lazerOn) << "lasers back a second after the hit";
  EXPECT_FALSE(boss->immortal);
  EXPECT_TRUE(boss->sparks.empty()) << "the bleeding stops after a second";
  EXPECT_EQ(face(), "idle");
  // Roughly 3.1 s have gone by since the touch, so this wait runs well past the moment when the
  // old timer would have ended.
  frames(5 * 60);
  EXPECT_FALSE(panel()->isActive()) << "the panel used for the hit stays dark";
  EXPECT_TRUE(boss->lazerOn) << "the old 5 s timer was cancelled";
}

TEST_F(Boss2Test, BombsCostALifeDisorientedOrNotButNotWithinASecondOfEachOther) {
  harmless();
  throwBomb("Bomb");  // active, not disoriented
  EXPECT_EQ(boss->lives(), 2);
  // Each throw takes six frames, so this bomb lands about a tenth of a second after the first.
  throwBomb("Bomb2");  // within the second of recovery
  EXPECT_EQ(boss->lives(), 2);
  EXPECT_TRUE(find("Bomb2")->activeSelf()) << "an ignored bomb is not used up";
  // More than the 60 frames of recovery, so the boss can be hurt again when the ignored bomb is
  // thrown once more.
  frames(70);
  touchPanel();
  ASSERT_FALSE(boss->activated);
  throwBomb("Bomb2");  // disoriented
  EXPECT_EQ(boss->lives(), 1);
  EXPECT_FALSE(find("Bomb2")->activeSelf());
}

TEST_F(Boss2Test, OrbitSpeedsFollowTheLives) {
  harmless();
  EXPECT_NEAR(orbitRate(), 30, 0.6f);
  boss->bombTouch();
  // This measurement uses up the whole recovery second itself, which is why a single further frame
  // is enough for the new speed to show.
  EXPECT_NEAR(orbitRate(), 30, 0.6f) << "unchanged during the second of recovery";
  frames(1);
  EXPECT_NEAR(orbitRate(), 60, 1.2f);
  boss->bombTouch();
  frames(61);
  EXPECT_NEAR(orbitRate(), 90, 1.8f);
  struct Case {
    int lives;
    float rate;
  } restored[] = {{3, 30}, {2, 60}, {1, 90}};
  // The rate is 30 x (4 - lives). Setting the lives directly changes it at once, with no recovery
  // to wait for.
  for (const Case& c : restored) {
    boss->setLives(c.lives);
    EXPECT_EQ(boss->lives(), c.lives);
    EXPECT_NEAR(orbitRate(), c.rate, c.rate * 0.02f) << "restored at " << c.lives << " lives";
  }
}

TEST_F(Boss2Test, BeamsEndOnWallsAndKillTheHeroInTheOpen) {
  struct Case {
    const char* what;
    bool cover;
    bool dies;
  } cases[] = {{"in the open", false, true}, {"behind a wall", true, false}};
  for (const Case& c : cases) {
    SetUp();
    find("Cover")->setActive(c.cover);
    place("Hero/Torso", {6, 0, 0});
    place("Hero/Hand", {6, -0.3f, 0});
    // Every angle sweeps past within 4 s (three beams at 30 degrees per second).
    bool sawCover = false;
    for (int f = 0; f < 4 * 60 && !failed(); ++f) {
      frames(1);
      for (auto& cn : boss->cannonsBeh) {
        fw::Vec2 e = cn->beamEnd();
        // Picks out beams that point right and end within the wall's height; the others end
        // elsewhere in the room and say nothing about the cover.
        if (c.cover && cn->beamShown() && std::fabs(e.y) < 2.5f && e.x > 0) {
          EXPECT_NEAR(e.x, 3.8f, 0.02f) << "a beam ends on the wall's face";
          sawCover = true;
        }
      }
    }
    EXPECT_EQ(failed(), c.dies) << c.what;
    if (c.cover) {
      // Without this the case would also pass if no beam had ever met the wall.
      EXPECT_TRUE(sawCover);
    }
    TearDown();
  }
}

TEST_F(Boss2Test, TheLastHitRunsTheDeathSequenceToTheWin) {
  harmless();
  boss->setLives(1);
  // Reaches the last life through a real contact. The timing test calls bombTouch() directly, so
  // that its clock starts at a known frame.
  throwBomb();
  ASSERT_EQ(boss->lives(), 0);
  EXPECT_FALSE(boss->lazerOn);
  EXPECT_FALSE(boss->activated);
  EXPECT_TRUE(find("Boss/Body/Face")) << "the bomb's contact kills; the sequence starts from here";
}

TEST_F(Boss2Test, TheDeathSequenceKeepsItsTimingToTheWin) {
  harmless();
  boss->setLives(1);
  fw::Log::clearRecent();
  boss->bombTouch();
  EXPECT_EQ(std::count(fw::Log::recent().begin(), fw::Log::recent().end(), "DEAD"), 1);
  // Looks at scene roots only. The minimum scale leaves out objects that are smaller than asked,
  // so explosions count only once they are large enough.
  auto count = [&](const char* name, float minScale = 0) {
    int n = 0;
    for (fw::Transform* r : fw::Engine::instance().scene()->roots())
      n += r->gameObject().name() == name && r->localScale().x >= minScale;
    return n;
  };
  int frame = 0;
  // Adds up the frames since the hit, so that the final wait can aim at a fixed moment whatever
  // was run in between.
  auto run = [&](int n) {
    frames(n);
    frame += n;
  };
  run(58);
  EXPECT_EQ(count("Bang"), 0) << "nothing for a second";
  EXPECT_TRUE(find("Boss/Body/Face"));
  // Frame 70, a little past 1 + 3 x 0.03 = 1.09 s, or about frame 66.
  run(12);
  EXPECT_EQ(count("Bang", 1.6f), 3) << "three explosions";
  EXPECT_FALSE(find("Boss/Body/Face")) << "the face goes";
  EXPECT_FALSE(find("Boss/LifeBar"));
  EXPECT_FALSE(find("Boss")->getComponent<fw::CircleCollider>());
  for (auto& c : boss->cannonsBeh) {
    EXPECT_TRUE(c->free);
    EXPECT_TRUE(c->getComponent<fw::Rigidbody>()) << "a loose cannon";
    EXPECT_TRUE(c->getComponent<GraviObject>()) << "falling with the level";
  }
  EXPECT_EQ(count("Boss2Debris"), 5);
  // Set to zero again so that no fall bends the debris's path while its direction is checked.
  fw::PhysicsWorld::current().setGravity({0, 0});
  run(10);
  for (fw::Transform* r : fw::Engine::instance().scene()->roots())
    if (r->gameObject().name() == "Boss2Debris") {
      EXPECT_TRUE(r->gameObject().getComponent<GraviObject>());
      fw::Vec2 v = r->gameObject().getComponent<fw::Rigidbody>()->velocity();
      fw::Vec3 p = r->position();
      // The boss stood at the origin, so a positive product of velocity and position means a piece
      // is moving away from it.
      EXPECT_GT(v.x * p.x + v.y * p.y, 0) << "debris flung outward";
    }
  boss->bombTouch();
  EXPECT_EQ(boss->lives(), 0) << "a dying boss takes no more hits";
  // 1 + 3 x 0.03 + 0.1 + 5 s after the hit, give or take the frames the waits round up to.
  run(int(6.19 * 60) - frame);
  EXPECT_FALSE(manager().finishCalled);
  run(8);
  EXPECT_TRUE(manager().finishCalled) << "the level is won";
}

TEST_F(Boss2Test, AtOneLifeItHopsNeverToItsOwnPointNorBehindAWall) {
  harmless();
  // The first point is where the boss already stands, so with the last one behind the wall only
  // one choice is left for each hop.
  boss->stayPoints = {{0, 0, 0}, {-5, 0, 0}, {7, 0, 0}};  // the last one behind the cover
  find("Cover")->setActive(true);
  frames(1);
  boss->setLives(1);
  std::vector<fw::Vec3> targets{boss->srcPos};
  for (int f = 0; f < 8 * 212; ++f) {
    frames(1);
    // Only a change of target is recorded. A hop to its own point would leave no trace here, but
    // it would lower the count, which asks for at least six hops.
    if (boss->srcPos != targets.back()) targets.push_back(boss->srcPos);
  }
  EXPECT_GE(targets.size(), 7u);
  for (const fw::Vec3& t : targets) EXPECT_NE(t, fw::Vec3(7, 0, 0)) << "never behind the wall";
}

TEST_F(Boss2Test, CheckpointHelpersReadAndRestoreThePanels) {
  EXPECT_EQ(boss->panelStates(), std::vector<bool>{true});
  // Takes the same kind of list that panelStates() gives, one flag for each panel; this room has
  // one.
  boss->restorePanels({false});
  EXPECT_EQ(boss->panelStates(), std::vector<bool>{false});
  EXPECT_FALSE(panel()->isActive());
  harmless();
  touchPanel();
  EXPECT_TRUE(boss->activated) << "a dark panel does nothing";
}

TEST_F(Boss2Test, ATiltedBodyRightsItselfOnlyWhileActive) {
  harmless();
  fw::Rigidbody* body = find("Boss/Body")->getComponent<fw::Rigidbody>();
  body->setAngularVelocity(200);
  frames(120);
  // remainder folds the angle into -180 to 180, so a body that made a full turn before settling
  // still counts as upright.
  EXPECT_NEAR(std::remainder(find("Boss/Body")->transform().rotation(), 360.0f), 0, 3);
  touchPanel();
  body->setAngularVelocity(200);
  // One second is well inside the five of disorientation, so nothing has started to right the body
  // yet.
  frames(60);
  EXPECT_GT(std::fabs(std::remainder(find("Boss/Body")->transform().rotation(), 360.0f)), 30) << "drifts while disoriented";
}

}  // namespace
}  // namespace fallwise
