#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "test_support.h"

using namespace fw;

namespace {

using fwtest::kSolidSvg;
const char* kHalves = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100">)"
                      R"(<rect width="200" height="100" fill="#ff0000"/><rect x="200" width="200" height="100" fill="#0000ff"/></svg>)";

struct Span {
  int x0 = 1 << 30, x1 = -1;
  bool empty() const { return x1 < 0; }
};

// Columns of row y holding a strongly red (or green) pixel.
Span rowSpan(const Image& img, int y, bool green = false) {
  Span s;
  for (int x = 0; x < img.width(); ++x) {
    Rgba8 p = img.pixel(x, y);
    bool hit = green ? (p.g > 128 && p.r < 60) : (p.r > 128 && p.g < 60 && p.b < 60);
    if (hit) {
      s.x0 = std::min(s.x0, x);
      s.x1 = std::max(s.x1, x);
    }
  }
  return s;
}

bool red(Rgba8 p) { return p.r > 200 && p.g < 40 && p.b < 40; }
bool blue(Rgba8 p) { return p.b > 200 && p.r < 40 && p.g < 40; }
bool black(Rgba8 p) { return p.r < 30 && p.g < 30 && p.b < 30; }

// tests/scenes/render/masked.json: a camera showing 20 x 10 units on 200 x 100 pixels (10 pixels
// a unit, the origin at pixel (100, 50)); a 6 x 2 mask at the origin clipping a red 10 x 1 bar,
// an unmasked green bar above, and a red|blue sprite under a large turned mask below.
class SpriteMaskTest : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    dir.write("scenes/.keep", "");
    dir.write("sprites/solid.svg", kSolidSvg);
    dir.write("sprites/halves.svg", kHalves);
    Resources::setRoot(dir.path());
    Engine::instance().setScene(SceneLoader::loadText(
        fwtest::readFile(fwtest::sourceDir() + "/tests/scenes/render/masked.json"), "masked.json", "Masked"));
  }
  Scene& scene() { return *Engine::instance().scene(); }
  GameObject* find(const char* path) { return scene().find(path); }
  Image shot() { return renderSceneToImage(scene(), 200, 100); }
};

TEST_F(SpriteMaskTest, AMaskedSpriteShowsOnlyInsideTheMaskWhereverTheMaskGoes) {
  struct Case {
    const char* what;
    Vec2 maskAt;
    float maskTurn;
    int x0, x1;  // red columns on the bar's middle row
  };
  const Case cases[] = {
      {"at the origin", {0, 0}, 0, 70, 129},
      {"moved right", {2, 0}, 0, 90, 149},
      {"moved past the bar's end", {6, 0}, 0, 130, 149},
      // Turned 45 degrees, the 6 x 2 window crosses the bar's middle over |x| < 1.41 units.
      {"turned", {0, 0}, 45, 85, 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    find("Mask")->transform().setLocalPosition(Vec3(c.maskAt, 0));
    find("Mask")->transform().setLocalRotation(c.maskTurn);
    Image img = shot();
    Span s = rowSpan(img, 50);
    EXPECT_NEAR(s.x0, c.x0, 1.5);
    EXPECT_NEAR(s.x1, c.x1, 1.5);
    EXPECT_TRUE(black(img.pixel(100, 40))) << "nothing outside the bar";
    Span green = rowSpan(img, 20, true);
    EXPECT_EQ(green.x0, 50) << "an unmasked sprite is whole";
    EXPECT_EQ(green.x1, 149);
  }
  // Turned, the window is a slanted band: the bar's top edge shows further right than its foot.
  Image img = shot();
  EXPECT_TRUE(red(img.pixel(115, 46)));
  EXPECT_TRUE(black(img.pixel(115, 53)));
  EXPECT_TRUE(red(img.pixel(85, 53)));
  EXPECT_TRUE(black(img.pixel(85, 46)));
}

TEST_F(SpriteMaskTest, WithoutALiveActiveMaskNothingShowsAndWithoutMaskingAllShows) {
  auto* bar = find("Inside")->getComponent<SpriteRenderer>();
  struct Case {
    const char* what;
    bool maskActive, maskEnabled;
    Renderer::MaskInteraction interaction;
    int x0, x1;  // -1: no red at all
  };
  const Case cases[] = {
      {"masked", true, true, Renderer::MaskInteraction::VisibleInsideMask, 70, 129},
      {"mask inactive", false, true, Renderer::MaskInteraction::VisibleInsideMask, -1, -1},
      {"mask disabled", true, false, Renderer::MaskInteraction::VisibleInsideMask, -1, -1},
      {"not masked", true, true, Renderer::MaskInteraction::None, 50, 149},
      {"not masked, mask inactive", false, true, Renderer::MaskInteraction::None, 50, 149},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    find("Mask")->setActive(c.maskActive);
    find("Mask")->getComponent<SpriteMask>()->setEnabled(c.maskEnabled);
    bar->maskInteraction = c.interaction;
    Span s = rowSpan(shot(), 50);
    if (c.x0 < 0) {
      EXPECT_TRUE(s.empty());
    } else {
      EXPECT_NEAR(s.x0, c.x0, 1.5);
      EXPECT_NEAR(s.x1, c.x1, 1.5);
    }
  }
  find("Mask")->setActive(true);
  find("Mask")->getComponent<SpriteMask>()->setEnabled(true);
  bar->maskInteraction = Renderer::MaskInteraction::VisibleInsideMask;
  scene().destroy(find("Mask"));
  EXPECT_TRUE(rowSpan(shot(), 50).empty()) << "a destroyed mask shows nothing of what it clipped";
}

TEST_F(SpriteMaskTest, ATurnedMaskKeepsTheSpritesPictureTheRightWayRound) {
  // The turned mask covers the whole red|blue sprite, so it is drawn through the clipped path
  // without losing anything of it.
  auto* sr = find("Halves")->getComponent<SpriteRenderer>();
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "as drawn");
    sr->flipX = flip;
    Image img = shot();
    Rgba8 left = img.pixel(88, 80), right = img.pixel(112, 80);
    EXPECT_TRUE(flip ? blue(left) : red(left));
    EXPECT_TRUE(flip ? red(right) : blue(right));
    EXPECT_TRUE(black(img.pixel(78, 80))) << "no bigger than the sprite";
    EXPECT_FALSE(black(img.pixel(81, 80)));
  }
  // A sprite's own colour still tints what the clip lets through.
  sr->flipX = false;
  sr->color = {1, 1, 1, 0.5f};
  Rgba8 p = shot().pixel(88, 80);
  EXPECT_NEAR(p.r, 128, 8);
}

}  // namespace
