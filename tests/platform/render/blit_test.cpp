// The software renderer's fast paths draw the same picture as the slow ones they replace.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "test_support.h"

using namespace fw;

namespace {

// A background with something in every channel, so a wrong blend shows.
void pattern(RenderDevice& d) {
  for (int y = 0; y < d.height(); y += 8)
    for (int x = 0; x < d.width(); x += 8) {
      SDL_SetRenderDrawColor(d.sdl(), Uint8(x * 3), Uint8(y * 5), Uint8((x + y) * 7), 255);
      SDL_Rect r{x, y, 8, 8};
      SDL_RenderFillRect(d.sdl(), &r);
    }
}

int largestDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.bytes()[i]) - int(b.bytes()[i])));
  return worst;
}

TEST(FillRect, TranslucentRectanglesMatchTheRenderersOwnBlend) {
  struct Case {
    SDL_FRect rect;
    Color c;
  } cases[] = {
      {{0, 0, 700, 60}, {0, 0, 0, 0.6f}},          // the whole target, wider than one tile
      {{-30.5f, 10.7f, 200.2f, 30.9f}, {0.2f, 0.5f, 0.9f, 0.3f}},  // off the left edge, fractional
      {{650, 50, 100, 40}, {1, 1, 1, 0.5f}},       // off the bottom right
      {{10, 10, 0.4f, 0.4f}, {1, 0, 0, 0.8f}},     // under a pixel: one pixel, as the renderer does
      {{100, 5, 50, 50}, {0, 1, 0, 1}},            // opaque
  };
  auto fast = RenderDevice::offscreen(700, 60), slow = RenderDevice::offscreen(700, 60);
  ASSERT_TRUE(fast && slow);
  for (const Case& c : cases) {
    pattern(*fast);
    pattern(*slow);
    fast->fillRect(c.rect, c.c);
    SDL_SetRenderDrawBlendMode(slow->sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(slow->sdl(), colorByte(c.c.r), colorByte(c.c.g), colorByte(c.c.b), colorByte(c.c.a));
    SDL_RenderFillRectF(slow->sdl(), &c.rect);
    EXPECT_LE(largestDifference(fast->readPixels(), slow->readPixels()), 2) << c.rect.x << "," << c.rect.y;
  }
}

class UiSnap : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    ui::UISystem::reset();
    Screen::setSize(1280, 720);
    // A white frame a tenth of its side thick around black.
    dir.write("sprites/frame.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="none">)"
              R"(<rect width="100" height="100" fill="#ffffff"/><rect x="10" y="10" width="80" height="80" fill="#000000"/></svg>)");
    Resources::setRoot(dir.path());
  }
};

TEST_F(UiSnap, APictureWithinAPixelOfItsRasterIsDrawnOneToOne) {
  // 39.6 x 39.6 is rasterised at 40 x 40; drawn into the truncated 39 x 39 it would lose a row
  // and a column. It is drawn 1:1, centred where the rectangle is.
  Scene s("Ui");
  GameObject* cv = s.createObject("Canvas");
  cv->addComponent<ui::Canvas>();
  GameObject* go = s.createObject("Frame", &cv->transform());
  auto* rt = go->addComponent<ui::RectTransform>();
  rt->setAnchor({0.5f, 0.5f});
  rt->pivot = {0.5f, 0.5f};
  rt->size = {39.6f, 39.6f};
  go->addComponent<ui::Image>()->sprite = Sprite("sprites/frame.svg");
  Image drawn = renderSceneToImage(s, 1280, 720);

  auto ref = RenderDevice::offscreen(1280, 720);
  ASSERT_TRUE(ref);
  SDL_SetRenderDrawColor(ref->sdl(), 0, 0, 0, 255);
  SDL_RenderClear(ref->sdl());
  SDL_Rect dst{620, 340, 40, 40};
  SDL_RenderCopy(ref->sdl(), ref->fileTexture("sprites/frame.svg", 40, 40), nullptr, &dst);
  EXPECT_EQ(largestDifference(drawn, ref->readPixels()), 0);
  // Both white borders whole: four columns each side.
  for (int x : {620, 623, 656, 659}) EXPECT_GT(drawn.pixel(x, 360).r, 240) << x;
  for (int x : {624, 655}) EXPECT_LT(drawn.pixel(x, 360).r, 15) << x;
}

}  // namespace
