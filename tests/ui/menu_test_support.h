#pragma once
// Shared set-up of the menu tests: clean progress and translation state, the English table, the
// menu templates placed into a scene.
#include <string>

#include "core/level_manager.h"
#include "platform/render/sprite.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/load_scene.h"
#include "ui/translator.h"
#include "comics/comics_scheduler.h"

namespace uitest {

using fallwise::LocalSettings;

class MenuTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    fwtest::EngineTest::SetUp();
    fallwise::localSettings().loaded = true;  // no store: the tests set progress directly
    fallwise::localSettings().persOpenMap = {{0, 0}, {1, 3}, {2, 7}, {3, 11}};
    fallwise::translator().init(fw::Resources::readText("data/lang/en.json"));
    fw::Time::setDevelopmentBuild(false);
  }
  void TearDown() override {
    fwtest::EngineTest::TearDown();
    fw::Time::setDevelopmentBuild(false);
  }
  // Levels 0 .. count-1 of zone 0 unlocked, the rest locked.
  static void unlock(int count) {
    for (int i = 0; i < 17; ++i) fallwise::localSettings().setAllowLevel(0, i, i < count);
  }
  fw::GameObject* place(fw::Scene& s, const std::string& tmpl) {
    return s.instantiate(fw::Resources::loadTemplate(tmpl), fw::Vec3(0, 0, 0), 0);
  }
  static fw::GameObject* at(fw::GameObject* root, const std::string& path) {
    fw::GameObject* go = root ? root->find(path) : nullptr;
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  static std::string textAt(fw::GameObject* root, const std::string& path) {
    auto* go = at(root, path);
    auto* t = go ? go->getComponent<fw::ui::Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  static std::string spriteAt(fw::GameObject* go) {
    auto* img = go ? go->getComponent<fw::ui::Image>() : nullptr;
    return img ? img->sprite.path() : "<no image>";
  }
  static bool shown(fw::GameObject* root, const std::string& path) {
    auto* go = at(root, path);
    return go && go->activeSelf();
  }
};

}  // namespace uitest
