// Data disks and the saver contract, in a tiny level (tests/scenes/progress/Checkpoint.json) that
// the engine really reloads by name: a weightless stand-in hero, two disks, a crate, and a saver
// that keeps the hero's place and the gravity side.
#include <filesystem>
#include <functional>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "progress/saver_boss.h"
#include "test_support.h"
#include "ui/level_ui.h"
#include "ui/translator.h"

namespace {

namespace fs = std::filesystem;
using fallwise::LevelManager;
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

constexpr const char* kScene = "LevelsProduction/Checkpoint";

class CheckpointTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
    // The real assets, with the fixture level among their scenes, so a restart reloads it by name.
    const fs::path assets = fwtest::assetsDir();
    for (const char* d : {"templates", "sprites", "data", "anim", "audio"})
      fs::create_directory_symlink(assets / d, fs::path(root_.path()) / d);
    fs::create_directories(root_.file("scenes/LevelsProduction"));
    fs::copy_file(fwtest::sourceDir() + "/tests/scenes/progress/Checkpoint.json",
                  root_.file("scenes/LevelsProduction/Checkpoint.json"));
    fw::Resources::setRoot(root_.path());
    fallwise::localSettings().loaded = true;
    fallwise::translator().init(fw::Resources::readText("data/lang/en.json"));
  }
  void TearDown() override {
    EngineTest::TearDown();
    fw::Resources::setRoot(fwtest::assetsDir());
  }

  void enter() {
    fw::Engine::instance().loadNow(kScene);
    frames(2);
  }
  // The button's restart: the engine switches to the same level at the next frame.
  void restart(const char* op = "reloadClick") {
    ASSERT_EQ(find("Level")->sendMessage(op), 1);
    frames(3);
    ASSERT_EQ(fw::SceneManager::activeSceneName(), kScene);
  }
  fw::GameObject* find(const std::string& path) { return fw::Engine::instance().scene()->find(path); }
  LevelManager& lm() { return *fallwise::LevelSession::of(*fw::Engine::instance().scene()).manager(); }
  SaverProbe* saver() { return find("Level")->getComponent<SaverProbe>(); }
  fw::Vec3 heroAt() { return find("Hero")->transform().position(); }
  void moveHero(fw::Vec3 to) {
    find("Hero")->transform().setPosition(to);
    frames(2);
  }
  std::string floatingText() {
    auto* ui = find("LevelUI")->getComponentInChildren<fallwise::LevelUI>(true);
    auto* t = ui && ui->textObj ? ui->textObj->getComponent<fw::ui::Text>() : nullptr;
    return t ? t->text : "";
  }
  bool diskShown(const char* name) { return find(name)->activeSelf(); }

  fwtest::TempDir root_;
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
