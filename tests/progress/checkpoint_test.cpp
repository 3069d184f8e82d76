// Data disks and the saver contract, in a tiny level (tests/scenes/progress/Checkpoint.json) that
// the engine really reloads by name: a weightless stand-in hero, two disks, a crate, and a saver
// that keeps the hero's place and the gravity side.
#include <functional>

#include "progress/checkpoint_level.h"
#include "progress/saver_boss.h"

namespace {

using fallwise::LocalSettings;
using Direction = fallwise::GravityDirection;

class SaverProbe : public fallwise::SaverBoss {
  FW_COMPONENT(SaverProbe)
 public:
  struct State : LocalSettings::LevelSave {
    fw::Vec3 heroPos;
    Direction dir = Direction::Zero;
  };
  int loads = 0;  // restores that found their own record
  const char* saverName() const override { return "probe"; }
  void saveState() override {
    auto s = newSave<State>();
    s->heroPos = heroPosition();
    s->dir = manager()->gravityDirection;
  }
  void loadState() override {
    auto s = ownSave<State>();
    if (!s) return;
    ++loads;
    if (disk) disk->setActive(false);
    placeHero(s->heroPos);
    manager()->changeGravity(s->dir);
  }
};

}  // namespace

FW_REGISTER(SaverProbe, fallwise::SaverBoss) {}

namespace {

class CheckpointTest : public fallwise::leveltest::CheckpointLevelTest {
 protected:
  void enter() { CheckpointLevelTest::enter("Checkpoint"); }
  SaverProbe* saver() { return find("Level")->getComponent<SaverProbe>(); }
  bool diskShown(const char* name) { return find(name)->activeSelf(); }
};

TEST_F(CheckpointTest, ADiskSavesAndARestartResumesThere) {
  enter();
  lm().changeGravity(Direction::Left);
  moveHero({4, 3, 0});
  EXPECT_TRUE(fw::Log::contains("found disk"));
  EXPECT_FALSE(diskShown("DiskA"));
  EXPECT_TRUE(diskShown("DiskB"));
  ASSERT_TRUE(fallwise::localSettings().levelSave);
  EXPECT_EQ(fallwise::localSettings().levelSave->levelName, "probe");
  EXPECT_EQ(floatingText(), "Checkpoint saved");

  // Wander off, turn gravity again, then restart: back at the disk, gravity as saved, disk gone.
  moveHero({0, -2, 0});
  lm().changeGravity(Direction::Up);
  restart();
  EXPECT_EQ(saver()->loads, 1);
  EXPECT_NEAR(heroAt().x, 4, 0.05);
  EXPECT_NEAR(heroAt().y, 3, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Left);
  EXPECT_FALSE(diskShown("DiskA"));
  EXPECT_TRUE(diskShown("DiskB"));
  EXPECT_EQ(floatingText(), "") << "a restore is not a new save";

  // The checkpoint outlives its restore: a second restart resumes there again.
  restart();
  EXPECT_EQ(saver()->loads, 1);
  EXPECT_NEAR(heroAt().x, 4, 0.05);

  // From the beginning: the level as it was made.
  restart("reloadFullClick");
  EXPECT_FALSE(fallwise::localSettings().levelSave);
  EXPECT_EQ(saver()->loads, 0);
  EXPECT_TRUE(diskShown("DiskA"));
  EXPECT_NEAR(heroAt().x, 0, 0.05);
  EXPECT_NEAR(heroAt().y, 0, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Down);
}

TEST_F(CheckpointTest, TheSecondDiskReplacesTheFirst) {
  enter();
  moveHero({4, 3, 0});
  auto first = fallwise::localSettings().levelSave;
  lm().changeGravity(Direction::Right);
  moveHero({-4, 3, 0});
  EXPECT_NE(fallwise::localSettings().levelSave, first);
  restart();
  EXPECT_NEAR(heroAt().x, -4, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Right);
}

TEST_F(CheckpointTest, OnlyTheLivingHeroCollects) {
  struct Case {
    const char* what;
    std::function<void()> touch;
  } cases[] = {
      {"a crate", [this] {
         find("Crate")->transform().setPosition({4, 3, 0});
         frames(2);
       }},
      {"the hero after its death", [this] {
         lm().ballDamage();
         moveHero({4, 3, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter();
    c.touch();
    EXPECT_TRUE(diskShown("DiskA"));
    EXPECT_FALSE(fallwise::localSettings().levelSave);
  }
}

TEST_F(CheckpointTest, ADiskWithoutASaverOnlyDisappears) {
  enter();
  fw::Engine::instance().scene()->destroy(saver());
  frames(1);
  moveHero({4, 3, 0});
  EXPECT_FALSE(diskShown("DiskA"));
  EXPECT_FALSE(fallwise::localSettings().levelSave);
  EXPECT_EQ(floatingText(), "");
}

TEST_F(CheckpointTest, ACheckpointOfAnotherKindIsIgnored) {
  auto other = std::make_shared<LocalSettings::LevelSave>();
  other->levelName = "boss1";
  fallwise::localSettings().levelSave = other;
  fallwise::localSettings().restartedLevel = true;
  enter();
  frames(2);
  EXPECT_EQ(saver()->loads, 0);
  EXPECT_TRUE(diskShown("DiskA"));
  EXPECT_NEAR(heroAt().x, 0, 0.05);
  EXPECT_EQ(lm().gravityDirection, Direction::Down);
}

}  // namespace
