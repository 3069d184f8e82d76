// The Spitter's checkpoint through a real restart (tests/scenes/progress/Boss1Checkpoint.json):
// the boss's lives and face, the hero's place and the gravity side as saved, the disk gone.
#include "bosses/saver_boss1.h"

#include "bosses/boss1.h"
#include "platform/anim/skeleton_animation.h"
#include "progress/checkpoint_level.h"

namespace fallwise {
namespace {

using Direction = GravityDirection;

class SaverBoss1Test : public leveltest::CheckpointLevelTest {
 protected:
  Boss1& boss() { return *find("Boss")->getComponent<Boss1>(); }
  bool diskShown() { return find("Disk")->activeSelf(); }
};

TEST_F(SaverBoss1Test, ARestartResumesTheFightAsSaved) {
  enter("Boss1Checkpoint");
  EXPECT_FALSE(diskShown());
  boss().damage();
  ASSERT_TRUE(diskShown()) << "each hit offers the disk";
  lm().changeGravity(Direction::Left);
  moveHero({6, 4, 0});
  EXPECT_FALSE(diskShown());
  auto save = std::dynamic_pointer_cast<SaverBoss1::State>(localSettings().levelSave);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->levelName, "boss1");
  EXPECT_EQ(save->bossLives, 2);
  EXPECT_EQ(save->dir, Direction::Left);
  EXPECT_EQ(floatingText(), "Checkpoint saved");

  moveHero({6, -6, 0});
  lm().changeGravity(Direction::Up);
  restart();
  EXPECT_EQ(boss().lives(), 2);
  EXPECT_EQ(boss().faceAnim->currentAnimation(), boss().liveAnimNames[2]);
  EXPECT_NEAR(heroAt().x, 6, 0.05);
  EXPECT_NEAR(heroAt().y, 4, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Left);
  EXPECT_FALSE(diskShown()) << "the restored fight does not offer the same disk again";

  // The next hit offers it again, for a checkpoint at one life.
  boss().damage();
  EXPECT_TRUE(diskShown());
  moveHero({6, 4.2f, 0});
  moveHero({6, -6, 0});
  restart();
  EXPECT_EQ(boss().lives(), 1);
}

}  // namespace
}  // namespace fallwise
