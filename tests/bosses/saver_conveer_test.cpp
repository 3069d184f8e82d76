// The conveyor level resumed from its data disk: the real level 14, its view scrolled on, the
// disk touched, then a restart through the level manager.
#include "bosses/saver_conveer.h"

#include <gtest/gtest.h>

#include "core/ground_indicator.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "mechanisms/conveyor.h"
#include "objects/moving_wall.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/translator.h"

namespace fallwise {
namespace {

using Direction = GravityDirection;
constexpr const char* kLevel = "LevelsProduction/L14_Conveyor";

class SaverConveerTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
    localSettings().loaded = true;
    // The English table must be loaded because the test later finds the tutorial button by its
    // text.
    translator().init(fw::Resources::readText("data/lang/en.json"));
  }
  // The helpers look everything up anew on each call, since the restart replaces the scene and
  // pointers taken before it must not be used afterwards.
  fw::Scene& scene() { return *fw::Engine::instance().scene(); }
  LevelManager& lm() { return *LevelSession::of(scene()).manager(); }
  float cameraX() { return fw::Camera::main(scene())->transform().position().x; }
  float indicatorX() { return lm().groundIndicator->transform().position().x; }
  fw::Vec3 heroAt() { return lm().player->transform().position(); }
};

TEST_F(SaverConveerTest, ARestartResumesAtTheSavedScrollPosition) {
  fw::Engine::instance().loadNow(kLevel);
  frames(2);
  ASSERT_TRUE(fw::ui::UISystem::pressByText(scene(), "Continue"));  // the level's tutorial window
  // About 7 units of scrolling at the pace checked at the end, one unit in 60 frames, which clears
  // the 6 asked for below.
  frames(420);
  ASSERT_GT(cameraX(), 6) << "the view has scrolled on";
  fw::GameObject* disk = scene().find("Hanger/DataDisk");
  ASSERT_TRUE(disk && disk->activeInHierarchy());
  lm().player->transform().setPosition(disk->transform().position());
  frames(2);
  // The cast gives null both when nothing was saved and when another kind of save is stored. The
  // shared pointer keeps the saved values readable after the old level is gone.
  auto save = std::dynamic_pointer_cast<SaverConveer::State>(localSettings().levelSave);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->levelName, "conveer");
  EXPECT_NEAR(save->cameraPos.x, cameraX(), 0.05);
  // The indicator moves with the view, so its distance from the camera is kept; the scroll reached
  // at the restart then drops out of the comparison.
  const float indicatorFromCamera = indicatorX() - cameraX();

  // Play on a little, turn gravity, and restart.
  frames(60);
  // Left differs from the Down expected after the restart, so a gravity side carried over would
  // show.
  lm().changeGravity(Direction::Left);
  ASSERT_EQ(scene().find("LevelManager")->sendMessage("reloadClick"), 1);
  frames(3);
  ASSERT_EQ(fw::SceneManager::activeSceneName(), kLevel);
  // One frame of scrolling since the restore.
  const float step = 2.0f / 60;
  // At about 1/60 unit a frame, the 2/60 allowed here, roughly 0.033, leaves room for about two
  // frames of scrolling.
  EXPECT_NEAR(cameraX(), save->cameraPos.x, step);
  EXPECT_NEAR(MovingWall::instance->transform().position().x, save->wallPos.x, step);
  EXPECT_NEAR(ConveerField::instance->front(), save->fieldPos.x, step);
  EXPECT_NEAR(heroAt().x, save->playerPos.x, 0.1);
  EXPECT_NEAR(heroAt().y, save->playerPos.y, 0.1);
  EXPECT_NEAR(indicatorX() - cameraX(), indicatorFromCamera, 0.01) << "the ground indicator came along";
  EXPECT_EQ(lm().gravityDirection, Direction::Down) << "the conveyor always resumes with gravity down";
  EXPECT_EQ(scene().find("Hanger/DataDisk"), nullptr);
  EXPECT_FALSE(lm().activeTutor) << "no tutorial window over a resumed level";
  // And it plays on from there: the view keeps scrolling.
  frames(60);
  EXPECT_NEAR(cameraX(), save->cameraPos.x + 1, 0.1);
}

}  // namespace
}  // namespace fallwise
