// The laser eye's checkpoint through a real restart (tests/scenes/progress/Boss2Checkpoint.json):
// its lives and orbit speed, the used panel dark, the used bomb gone, the hero's place and the
// gravity side as saved, the disk gone.
#include "bosses/saver_boss2.h"

#include "bosses/boss2.h"
#include "progress/checkpoint_level.h"

namespace fallwise {
namespace {

using Direction = GravityDirection;

class SaverBoss2Test : public leveltest::CheckpointLevelTest {
 protected:
  void SetUp() override {
    CheckpointLevelTest::SetUp();
    localSettings().immortalCheat = true;  // the beams sweep the whole room
  }
  Boss2& boss() { return *find("Boss")->getComponent<Boss2>(); }
  Boss2::Control* control(const char* panel) { return find(panel)->getComponent<Boss2::Control>(); }
  bool shown(const char* name) { return find(name)->activeSelf(); }
};

TEST_F(SaverBoss2Test, ARestartResumesTheFightAsSaved) {
  enter("Boss2Checkpoint");
  ASSERT_TRUE(control("Panel"));
  // One panel used up and one bomb gone off against the body, as the fight does them.
  control("Panel")->deactivate();
  find("Bomb")->setActive(false);
  boss().bombTouch();
  ASSERT_TRUE(shown("Disk")) << "each hit offers the disk";
  lm().changeGravity(Direction::Right);
  moveHero({-8, -3, 0});
  EXPECT_FALSE(shown("Disk"));
  auto save = std::dynamic_pointer_cast<SaverBoss2::State>(localSettings().levelSave);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->levelName, "boss2");
  EXPECT_EQ(save->bossLives, 2);
  EXPECT_EQ(save->bombActive, (std::vector<bool>{false, true}));
  EXPECT_EQ(save->panelActive, (std::vector<bool>{false, true}));
  EXPECT_EQ(save->dir, Direction::Right);
  EXPECT_EQ(floatingText(), "Checkpoint saved");

  moveHero({-8, 3, 0});
  lm().changeGravity(Direction::Up);
  restart();
  frames(2);
  EXPECT_EQ(boss().lives(), 2);
  for (auto& c : boss().cannonsBeh) EXPECT_FLOAT_EQ(c->speed, boss().speedFor(2));
  EXPECT_FALSE(shown("Bomb"));
  EXPECT_TRUE(shown("Bomb2"));
  ASSERT_TRUE(control("Panel") && control("Panel2"));
  EXPECT_FALSE(control("Panel")->isActive());
  EXPECT_TRUE(control("Panel2")->isActive());
  EXPECT_NEAR(heroAt().x, -8, 0.05);
  EXPECT_NEAR(heroAt().y, -3, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Right);
  EXPECT_FALSE(shown("Disk"));
}

TEST_F(SaverBoss2Test, AnotherBossesCheckpointIsIgnored) {
  auto other = std::make_shared<LocalSettings::LevelSave>();
  other->levelName = "boss1";
  localSettings().levelSave = other;
  localSettings().restartedLevel = true;
  enter("Boss2Checkpoint");
  frames(2);
  EXPECT_EQ(boss().lives(), 3);
  EXPECT_TRUE(shown("Bomb"));
  EXPECT_TRUE(control("Panel")->isActive());
  EXPECT_NEAR(heroAt().x, -8, 0.05);
  EXPECT_NEAR(heroAt().y, 3, 0.05);
}

}  // namespace
}  // namespace fallwise
