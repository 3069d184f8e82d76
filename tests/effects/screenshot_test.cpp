/*
 * Saves one small picture twice into a directory that does not exist yet, then an empty one, and
 * checks file names, pixels and log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "effects/scenery.h"
#include "platform/log/log.h"
#include "platform/render/image.h"
#include "test_support.h"

using namespace fallwise;

namespace {

class ScreenShotToolTest : public fwtest::EngineTest {};

TEST_F(ScreenShotToolTest, EachPictureGoesToANewFileInTheDataDirectory) {
  fwtest::TempDir tmp;
  std::string dir = tmp.file("data");  // made on the first picture
  fw::Image picture(8, 6, {10, 20, 30, 255});
  ASSERT_TRUE(ScreenShotTool::save(picture, dir));
  ASSERT_TRUE(ScreenShotTool::save(picture, dir));
  EXPECT_TRUE(std::filesystem::exists(dir + "/4KScreenshot.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/4KScreenshot-2.png")) << "the first one is kept";
  EXPECT_TRUE(fw::Log::contains("SCREENSHOT " + dir + "/4KScreenshot-2.png"));
  fw::Image back = fw::Image::loadFile(dir + "/4KScreenshot.png");
  EXPECT_EQ(back.width(), 8);
  EXPECT_EQ(back.pixel(3, 3), (fw::Rgba8{10, 20, 30, 255}));
  // An empty image is refused, but the log still names the file it would have used: number 3, as
  // the first two names are taken.
  EXPECT_FALSE(ScreenShotTool::save(fw::Image(), dir));
  EXPECT_TRUE(fw::Log::contains("SCREENSHOT FAILED " + dir + "/4KScreenshot-3.png"));
}

}  // namespace
