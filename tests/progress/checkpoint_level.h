/*
 * Gives each test a temporary asset root, loads a level from it through the engine and moves the
 * hero by hand, running a few frames after each step so that the level can react. SetUp points the
 * resource root at that directory before enter loads a scene, and enter keeps the scene name that
 * restart checks afterwards.
 */
#pragma once
// A fixture level from tests/scenes/progress/, installed among the real assets' scenes as
// LevelsProduction/<name>, so that a restart reloads it by name as the game does.
#include <filesystem>
#include <string>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/level_ui.h"
#include "ui/translator.h"

namespace fallwise::leveltest {

class CheckpointLevelTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
    namespace fs = std::filesystem;
    const fs::path assets = fwtest::assetsDir();
    // The scenes directory is not linked: it must be a real one, so that the copied levels do not
    // land in the assets.
    for (const char* d : {"templates", "sprites", "data", "anim", "audio"})
      fs::create_directory_symlink(assets / d, fs::path(root_.path()) / d);
    fs::create_directories(root_.file("scenes"));
    fs::copy(fwtest::sourceDir() + "/tests/scenes/progress", root_.file("scenes/LevelsProduction"));
    fw::Resources::setRoot(root_.path());
    // With this flag set a later load() does nothing, so tests start from the settings in memory.
    localSettings().loaded = true;
    translator().init(fw::Resources::readText("data/lang/en.json"));
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The resource root outlives the fixture, but the temporary directory does not.
    fw::Resources::setRoot(fwtest::assetsDir());
  }

  void enter(const std::string& name) {
    scene_ = "LevelsProduction/" + name;
    fw::Engine::instance().loadNow(scene_);
    frames(2);
  }
  // A menu button's restart: the engine switches to the same level at the next frame.
  void restart(const char* op = "reloadClick") {
    // Exactly one receiver must take the message. A failed ASSERT leaves only this function, so
    // the calling test goes on.
    ASSERT_EQ(find("Level")->sendMessage(op), 1);
    frames(3);
    ASSERT_EQ(fw::SceneManager::activeSceneName(), scene_);
  }
  fw::GameObject* find(const std::string& path) { return fw::Engine::instance().scene()->find(path); }
  LevelManager& lm() { return *LevelSession::of(*fw::Engine::instance().scene()).manager(); }
  fw::Vec3 heroAt() { return find("Hero")->transform().position(); }
  void moveHero(fw::Vec3 to) {
    find("Hero")->transform().setPosition(to);
    frames(2);
  }
  std::string floatingText() {
    auto* ui = find("LevelUI")->getComponentInChildren<LevelUI>(true);
    // A missing component or text object reads as empty text too.
    auto* t = ui && ui->textObj ? ui->textObj->getComponent<fw::ui::Text>() : nullptr;
    return t ? t->text : "";
  }

  fwtest::TempDir root_;
  std::string scene_;
};

}  // namespace fallwise::leveltest
