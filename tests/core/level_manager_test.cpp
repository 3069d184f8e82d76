/*
 * Runs a level manager in a small scene built in code and checks its start-up, gravity changes,
 * character menu, hero swap, camera shake and background drift. A test either calls level3, which
 * builds and wakes the level in one go, or calls build, alters the scene and then wakes it,
 * because start-up reads what was set before. Results are read from the manager, the physics
 * controller, the scene's objects and the log. Start-up writes to the log too, so it is cleared
 * where an older line could satisfy a check.
 */
#include <gtest/gtest.h>

#include "core/level_fixture.h"
#include "platform/render/camera.h"
#include "platform/scene/template_data.h"
#include "platform/time/time.h"

using namespace coretest;
using fallwise::LocalSettings;

class LevelManagerTest : public LevelTest {};

TEST_F(LevelManagerTest, FindsItsCatalogueEntryByEitherSceneNameForm) {
  struct Case {
    std::string scene;
    int level;
    bool found;
  } cases[] = {{"LevelsProduction/L3", 3, true}, {"L16", 16, true}, {"LevelsProduction/Nope", 0, false}};
  // The catalogue runs from L0 to L16, so "L16" tests both the name without its folder and the
  // last entry. An unknown name leaves the level at 0.
  for (auto& c : cases) {
    fw::Log::clearRecent();
    LevelOptions o;
    o.sceneName = c.scene;
    level3(o);
    EXPECT_EQ(lm->selfLevel, c.level) << c.scene;
    EXPECT_EQ(lm->selfZone, 0);
    EXPECT_TRUE(fw::Log::contains("this name: " + c.scene)) << c.scene;
    EXPECT_EQ(fw::Log::contains("NOT FOUND"), !c.found) << c.scene;
    // L16 has no successor and still reports the next level as closed; the unknown name does not.
    EXPECT_EQ(lm->nextWasClosed, c.found) << c.scene;
    if (c.found) {
      EXPECT_TRUE(fw::Log::contains("NEXT WAF CLOSED: True")) << c.scene;
    }
  }
}

TEST_F(LevelManagerTest, NextLevelAlreadyOpenIsNotReportedClosed) {
  // Level 4 follows L3, the default scene. It has to be opened before the level starts, because
  // start-up is when the flag is worked out.
  fallwise::localSettings().setAllowLevel(0, 4, true);
  level3();
  EXPECT_FALSE(lm->nextWasClosed);
  EXPECT_TRUE(fw::Log::contains("NEXT WAF CLOSED: False"));
}

TEST_F(LevelManagerTest, StartDirectionIsAppliedAtStartUp) {
  LevelOptions o;
  o.start = Direction::Left;
  level3(o);
  EXPECT_EQ(lm->gravityDirection, Direction::Left);
  EXPECT_EQ(pc->currentG(), fw::Vec2(-9.8f, 0));
  EXPECT_TRUE(fw::Log::contains("CALL CHANGE Left"));
  EXPECT_EQ(fw::Time::timeScale(), 1);
  EXPECT_TRUE(lm->useSuccMenu);
}

TEST_F(LevelManagerTest, DirectionChangesAndTheirRefusals) {
  enum Lock { None, ExpectRight, PhysicsStopped, TutorOpen };
  struct Case {
    Lock lock;
    Direction request;
    bool accepted;
  } cases[] = {
      {None, Direction::Left, true},          {None, Direction::Up, true},
      {None, Direction::Zero, true},          {None, Direction::Down, false},  // already current
      {ExpectRight, Direction::Up, false},    {ExpectRight, Direction::Down, false},
      {ExpectRight, Direction::Left, false},  {ExpectRight, Direction::Right, true},
      {PhysicsStopped, Direction::Left, false}, {TutorOpen, Direction::Left, false},
  };
  // Each case builds a new level, which starts with gravity down. That is why a request for Down
  // counts as a repeat, and why a refusal must leave Down in place.
  for (auto& c : cases) {
    level3();
    // The moving box shows whether a change went through: an accepted one alters its velocity, a
    // refused one leaves (3, -4) untouched.
    fw::Rigidbody* rb = box({0, 0}, {3, -4});
    if (c.lock == ExpectRight) lm->expectDirection = Direction::Right;
    if (c.lock == PhysicsStopped) pc->_active = false;
    if (c.lock == TutorOpen) lm->activeTutor.reset(fw::Engine::instance().scene()->createObject("Tutor"));
    // Cleared after start-up, which logs "CALL CHANGE Down" itself and would make the refused Down
    // requests look accepted.
    fw::Log::clearRecent();
    fw::Vec2 g0 = pc->currentG();

    lm->changeGravity(c.request);

    std::string line = "CALL CHANGE " + fw::enumName(c.request);
    std::string what = line + " lock " + std::to_string(c.lock);
    EXPECT_EQ(fw::Log::contains(line), c.accepted) << what;
    EXPECT_EQ(lm->gravityDirection, c.accepted ? c.request : Direction::Down) << what;
    if (!c.accepted) {
      EXPECT_EQ(pc->currentG(), g0) << what;
      EXPECT_EQ(rb->velocity(), fw::Vec2(3, -4)) << what;  // no damping
    } else {
      EXPECT_NE(rb->velocity(), fw::Vec2(3, -4)) << what;
    }
  }
}

TEST_F(LevelManagerTest, SideSignsReachThePhysicsController) {
  level3();
  struct Case {
    Direction d;
    fw::Vec2 g;
  } cases[] = {{Direction::Up, {0, 9.8f}}, {Direction::Left, {-9.8f, 0}}, {Direction::Right, {9.8f, 0}},
               {Direction::Down, {0, -9.8f}}, {Direction::Zero, {0, 0}}};
  // The cases share one level, so their order matters: each direction differs from the one before
  // it, and none is refused as already current.
  for (auto& c : cases) {
    lm->changeGravity(c.d);
    EXPECT_EQ(pc->currentG(), c.g) << fw::enumName(c.d);
    EXPECT_EQ(fw::PhysicsWorld::current().gravity(), c.g) << fw::enumName(c.d);
  }
}

TEST_F(LevelManagerTest, FreeDirectionSkipsTheChecks) {
  level3();
  lm->expectDirection = Direction::Left;
  // The vector gives only the direction: (30, 40) has length 50, so it becomes (0.6, 0.8) times
  // 9.8, or (5.88, 7.84). The expected direction does not block it, and the named direction stays
  // as it was.
  lm->setGravity({30, 40});
  EXPECT_NEAR(pc->currentG().x, 0.6f * 9.8f, 1e-4);
  EXPECT_NEAR(pc->currentG().y, 0.8f * 9.8f, 1e-4);
  EXPECT_EQ(lm->gravityDirection, Direction::Down);
}

TEST_F(LevelManagerTest, CharacterMenuAtEntryStopsPhysicsOnce) {
  // Pairs each character with the level that opens it. With levels 0 and 3 both open there are two
  // to choose from, which is what brings up the menu.
  fallwise::localSettings().persOpenMap = {{0, 0}, {1, 3}};
  fallwise::localSettings().setAllowLevel(0, 0, true);
  fallwise::localSettings().setAllowLevel(0, 3, true);
  level3();
  // Showing the menu sets the restart mark, and the second start below finds it set and skips the
  // menu.
  EXPECT_TRUE(fallwise::localSettings().restartedLevel);
  EXPECT_TRUE(lm->failMenu->activeSelf());
  EXPECT_TRUE(lm->persAndShine->activeSelf());
  EXPECT_FALSE(lm->levelUI->activeSelf());
  // Physics still runs when the menu appears and stops a little later, so both moments are
  // checked. Eight frames at 60 a second are about 0.13 s, just past the 0.1 s.
  EXPECT_TRUE(pc->isActive());
  frames(8);  // 0.1 s of game time
  EXPECT_FALSE(pc->isActive());
  fw::Log::clearRecent();
  lm->changeGravity(Direction::Left);
  EXPECT_FALSE(fw::Log::contains("CALL CHANGE Left"));

  // Coming back through a restart does not offer it again.
  level3();
  EXPECT_FALSE(lm->failMenu->activeSelf());
  frames(8);
  EXPECT_TRUE(pc->isActive());
}

TEST_F(LevelManagerTest, CharacterMenuNeedsTwoCharacters) {
  fallwise::localSettings().persOpenMap = {{0, 0}, {1, 3}};
  // Level 3 stays closed here, so the second character is not available.
  fallwise::localSettings().setAllowLevel(0, 0, true);
  level3();
  EXPECT_FALSE(fallwise::localSettings().restartedLevel);
  EXPECT_FALSE(lm->failMenu->activeSelf());
}

TEST_F(LevelManagerTest, HeroPlaceholderIsReplacedByTheChosenCharacter) {
  fallwise::localSettings().playerType = LocalSettings::PlayerType::Fat;
  LevelOptions o;
  o.withHero = true;
  o.heroPos = {2, 3, 0};
  fw::Scene& s = level3(o);
  frames(1);
  ASSERT_NE(hero(), nullptr);
  EXPECT_EQ(hero()->persName, "Fat");
  EXPECT_EQ(s.find("HeroPlaceholder"), nullptr);
  EXPECT_TRUE(lm->secondInitCall);
  // The hero takes over the placeholder's position.
  EXPECT_NEAR(lm->player->transform().position().x, 2, 0.05);  // one frame of falling
  EXPECT_NEAR(lm->player->transform().position().y, 3, 0.05);
  fw::Transform* tt = lm->player->transform().find("Torso");
  ASSERT_NE(tt, nullptr);
  fw::GameObject* torso = &tt->gameObject();
  ASSERT_NE(torso, nullptr);
  auto* go = torso->getComponent<fallwise::GraviObject>();
  ASSERT_NE(go, nullptr);
  // The torso's body must be listed with the physics controller under the id its own GraviObject
  // holds.
  EXPECT_EQ(pc->bodies.at(go->graviId()).get(), torso->getComponent<fw::Rigidbody>());
  EXPECT_EQ(count("CALL CHANGE Down"), 2);  // start-up, then again for the hero
  EXPECT_FALSE(pc->useGraviPersRadius);
}

TEST_F(LevelManagerTest, CaptainPutsTheLevelInRadiusModeWithAScaledMarker) {
  fallwise::localSettings().playerType = LocalSettings::PlayerType::Captain;
  LevelOptions o;
  o.withHero = true;
  build(o);
  // The captain's template is twice the size; the marker template is three times.
  auto big = std::make_shared<fw::TemplateData>(*lm->playerPrefs[3].data());
  // Works on a copy of the captain's data, the fourth entry in playerPrefs, and puts it back
  // before the level wakes and picks its hero.
  big->root["scale"] = 2;
  lm->playerPrefs[3] = fw::Prefab(big);
  auto marker = std::make_shared<fw::TemplateData>();
  marker->name = "test/Marker";
  marker->file = "inline marker";
  marker->root = fw::JsonNode::parse(R"({"name": "Radius", "scale": 3})");
  lm->gRadiusIndicator = fw::Prefab(marker);
  wake();
  frames(1);
  ASSERT_NE(hero(), nullptr);
  EXPECT_TRUE(pc->useGraviPersRadius);
  EXPECT_FLOAT_EQ(pc->graviPersRadius, 3.1f);
  EXPECT_NEAR(pc->sqGRad, 9.61f, 1e-4);
  EXPECT_EQ(pc->gravicapa.get(), &lm->player->transform().find("Torso")->gameObject());
  // In radius mode the world's own gravity is zero, although the level starts with the direction
  // Down.
  EXPECT_EQ(fw::PhysicsWorld::current().gravity(), fw::Vec2(0, 0));
  fw::Transform* m = lm->player->transform().find("Radius");
  ASSERT_NE(m, nullptr);
  // The marker's scale of 3 is divided by the captain's 2, giving 1.5 in the world. Merely hanging
  // it under a hero of scale 2 would give 6.
  EXPECT_NEAR(m->lossyScale().x, 1.5f, 1e-4);
  EXPECT_NEAR(m->position().x, lm->player->transform().position().x, 1e-5);
}

TEST_F(LevelManagerTest, ShakeIgnoresWeakForcesAndRestartsAtTheNewForce) {
  fw::Scene& s = build();
  fw::GameObject* cam = s.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<fw::Camera>();
  cam->transform().setPosition({1, 2, -10});
  // The camera is placed before waking because start-up records its position as the point the
  // shake moves around and returns to.
  wake();
  EXPECT_EQ(lm->cameraPos, fw::Vec3(1, 2, -10));

  lm->shakeAll(0.04f);
  EXPECT_FALSE(lm->shaker.running());
  frames(3);
  EXPECT_EQ(cam->transform().position(), fw::Vec3(1, 2, -10));

  lm->shakeAll(0.5f);
  EXPECT_TRUE(lm->shaker.running());
  EXPECT_FLOAT_EQ(lm->maximumMagnitude, 0.5f);
  bool moved = false;
  // The force limits the offset on x and y separately, and z stays put. Movement is collected over
  // 20 frames, since a single frame could land near zero.
  for (int i = 0; i < 20; ++i) {
    frames(1);
    fw::Vec3 d = cam->transform().position() - fw::Vec3(1, 2, -10);
    EXPECT_LE(std::fabs(d.x), 0.5f);
    EXPECT_LE(std::fabs(d.y), 0.5f);
    EXPECT_FLOAT_EQ(d.z, 0);
    moved = moved || d.x != 0 || d.y != 0;
  }
  EXPECT_TRUE(moved);
  lm->shakeAll(0.2f);  // restarts from full amplitude at the new force
  EXPECT_FLOAT_EQ(lm->maximumMagnitude, 0.2f);
  frames(1);
  fw::Vec3 d = cam->transform().position() - fw::Vec3(1, 2, -10);
  EXPECT_LE(std::fabs(d.x), 0.2f);
  // With the frame above this makes 62 frames, a little over a second since the restart. The
  // camera must then be exactly back, not just close.
  frames(61);  // past shakeTime
  EXPECT_FALSE(lm->shaker.running());
  EXPECT_EQ(cam->transform().position(), fw::Vec3(1, 2, -10));

  // Once the hero is damaged even a strong force starts no shake.
  lm->ballDamaged = true;
  lm->shakeAll(1);
  EXPECT_FALSE(lm->shaker.running());
}

TEST_F(LevelManagerTest, BackgroundDriftsTowardGravityAndStopsAtItsBox) {
  fw::Scene& s = build();
  fw::GameObject* bg = s.createObject("Bg");
  bg->transform().setPosition({5, 5, 10});
  lm->movableBg.reset(bg);
  // Sets both the box and the speed: the background may move 2 units sideways and 1 up or down
  // from its start, at the vector's length, about 2.236 units per second.
  lm->maxBgShift = {2, 1};
  wake();
  EXPECT_EQ(lm->movableBgSp, fw::Vec3(5, 5, 10));
  frames(6);  // 0.1 s down at |(2, 1)| units per second
  // Six frames are 0.1 s, so y falls by about 0.224, from 5 to 4.776.
  EXPECT_NEAR(bg->transform().position().y, 5 - 0.1f * std::sqrt(5.0f), 1e-3);
  frames(60);
  // Another second would carry it well past the limit, so it rests at 5 - 1 = 4.
  EXPECT_NEAR(bg->transform().position().y, 4, 1e-5);
  EXPECT_NEAR(bg->transform().position().x, 5, 1e-5);
  lm->changeGravity(Direction::Right);
  frames(120);
  // Moves right to 5 + 2 = 7 while y keeps the 4 it had reached: a new direction does not pull the
  // other axis back.
  EXPECT_NEAR(bg->transform().position().x, 7, 1e-5);
  EXPECT_NEAR(bg->transform().position().y, 4, 1e-5);
  EXPECT_NEAR(bg->transform().position().z, 10, 1e-5);
}
