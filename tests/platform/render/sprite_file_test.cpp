#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "test_support.h"

using namespace fw;

namespace {

class SpriteFiles : public fwtest::EngineTest {};

const char* kScene = R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "p.svg"}]}]})";

std::string loadError() {
  try {
    SceneLoader::loadText(kScene, "s.json", "S");
  } catch (const LoadError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

// Files found once are not looked for again, but a missing one is looked for every time: a
// picture added after a failed load is found by the next one.
TEST_F(SpriteFiles, AMissingPictureFailsUntilItExists) {
  fwtest::TempDir dir;
  Resources::setRoot(dir.path());
  EXPECT_NE(loadError().find("no sprite file \"p.svg\""), std::string::npos);
  EXPECT_NE(loadError().find("no sprite file \"p.svg\""), std::string::npos);
  dir.write("p.svg", fwtest::kSolidSvg);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(loadError(), "");
    auto scene = SceneLoader::loadText(kScene, "s.json", "S");
    ASSERT_NE(scene->find("A"), nullptr);
    EXPECT_EQ(scene->find("A")->getComponent<SpriteRenderer>()->sprite.path(), "p.svg");
  }
  // A folder of that name is no picture.
  fwtest::TempDir other;
  Resources::setRoot(other.path());
  std::filesystem::create_directory(other.file("p.svg"));
  EXPECT_NE(loadError().find("no sprite file"), std::string::npos);
}
