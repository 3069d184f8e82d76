// Gradients measured on their shape's box reach the SVG library as percentages, so they run
// across the whole shape instead of flattening to one colour.
#include <gtest/gtest.h>

#include "platform/render/render_device.h"
#include "platform/render/svg_gradients.h"
#include "platform/scene/resources.h"
#include "test_support.h"

using namespace fw;

namespace {

TEST(SvgBoxGradients, PlainNumbersOnTheBoxBecomePercentages) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(<linearGradient id="g" x1="0" y1="0" x2="0" y2="1">)", R"(<linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">)"},
      {R"(<radialGradient cx='0.38' cy="0.32" r="0.75" fx=".5">)", R"(<radialGradient cx='38%' cy="32%" r="75%" fx="50%">)"},
      {R"(<linearGradient gradientUnits="objectBoundingBox" x2="1e0">)", R"(<linearGradient gradientUnits="objectBoundingBox" x2="100%">)"},
      // already in percent, in user space, or not a gradient's coordinate: left alone
      {R"(<linearGradient x1="0%" y2="100%">)", R"(<linearGradient x1="0%" y2="100%">)"},
      {R"(<radialGradient cx="32" cy="32" r="32" gradientUnits="userSpaceOnUse">)",
       R"(<radialGradient cx="32" cy="32" r="32" gradientUnits="userSpaceOnUse">)"},
      {R"(<rect x="0" y="1" width="1"/><line x1="0" x2="1"/>)", R"(<rect x="0" y="1" width="1"/><line x1="0" x2="1"/>)"},
      // a quoted '>' doesn't end the tag; a tag never closed is left as it is
      {R"(<linearGradient data-n="a>b" y2="1"><stop/>)", R"(<linearGradient data-n="a>b" y2="100%"><stop/>)"},
      {R"(<radialGradient r="1)", R"(<radialGradient r="1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgBoxGradientsAsPercent(c.in), c.out) << c.in;
}

class SvgGradientRaster : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
};

TEST_F(SvgGradientRaster, AVerticalGradientRunsFromTopToBottom) {
  dir.write("sprites/sky.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="64"><defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">)"
            R"(<stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#ffffff"/></linearGradient></defs>)"
            R"svg(<rect width="8" height="64" fill="url(#g)"/></svg>)svg");
  Resources::setRoot(dir.path());
  auto device = RenderDevice::offscreen(8, 64);
  ASSERT_TRUE(device);
  SDL_Texture* t = device->fileTexture("sprites/sky.svg", 8, 64);
  ASSERT_TRUE(t);
  SDL_Rect dst{0, 0, 8, 64};
  SDL_RenderCopy(device->sdl(), t, nullptr, &dst);
  Image img = device->readPixels();
  EXPECT_LT(img.pixel(4, 1).r, 20);
  EXPECT_NEAR(img.pixel(4, 32).r, 128, 20);
  EXPECT_GT(img.pixel(4, 62).r, 235);
}

}  // namespace
