// The software renderer's fast paths draw the same picture as the slow ones they replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

TEST(FillRect, TranslucentRectanglesAreThePixelsOfTheRenderersAlphaBlit) {
  // The renderer's own way for a translucent colour: an opaque picture of it, alpha-modulated.
  auto fast = RenderDevice::offscreen(203, 37), slow = RenderDevice::offscreen(203, 37);
  ASSERT_TRUE(fast && slow);
  SDL_Texture* tile = SDL_CreateTexture(slow->sdl(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, 203, 37);
  ASSERT_TRUE(tile);
  for (Uint8 a : {1, 77, 128, 200, 254}) {
    const Color c{0.9f, 0.35f, 0.02f, a / 255.0f};
    std::vector<uint32_t> px(203 * 37, (uint32_t(colorByte(c.r)) << 16) | (uint32_t(colorByte(c.g)) << 8) | colorByte(c.b));
    SDL_UpdateTexture(tile, nullptr, px.data(), 203 * 4);
    SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tile, a);
    pattern(*fast);
    pattern(*slow);
    fast->fillRect({0, 0, 203, 37}, c);  // an odd width: the last pixels one by one
    SDL_RenderCopy(slow->sdl(), tile, nullptr, nullptr);
    EXPECT_EQ(largestDifference(fast->readPixels(), slow->readPixels()), 0) << int(a);
  }
  SDL_DestroyTexture(tile);
}

// A texture of 8 x 8-texel blocks in many colours.
SDL_Texture* blocks(SDL_Renderer* r, int w, int h) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = 0xff000000u | uint32_t(x / 8 * 40 % 256) << 16 | uint32_t(y / 8 * 70 % 256) << 8 | 0x80u;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  return t;
}

TEST(CopyCropped, DrawsWhatTheWholeBlitWouldOfAPictureMostlyOffTheTarget) {
  struct Case {
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
  } cases[] = {
      {{-900, -200, 1200, 600}, 0, SDL_FLIP_NONE},       // scaled up, reaching past the top left
      {{100, 30, 900, 500}, 0, SDL_FLIP_HORIZONTAL},      // past the bottom right, mirrored
      {{-500, -300, 1000, 800}, 30, SDL_FLIP_NONE},       // turned about its centre
      {{-200, -100, 700, 400}, -75, SDL_FLIP_VERTICAL},   // turned the other way, flipped
  };
  auto cut = RenderDevice::offscreen(160, 90), whole = RenderDevice::offscreen(160, 90);
  ASSERT_TRUE(cut && whole);
  SDL_Texture* tc = blocks(cut->sdl(), 200, 100);
  SDL_Texture* tw = blocks(whole->sdl(), 200, 100);
  for (const Case& c : cases) {
    for (RenderDevice* d : {cut.get(), whole.get()}) {
      SDL_SetRenderDrawColor(d->sdl(), 0, 0, 0, 255);
      SDL_RenderClear(d->sdl());
    }
    SDL_FPoint centre{c.dst.w / 2, c.dst.h / 2};
    copyCropped(cut->sdl(), 160, 90, tc, nullptr, c.dst, c.angle, centre, c.flip);
    SDL_RenderCopyExF(whole->sdl(), tw, nullptr, &c.dst, c.angle, &centre, c.flip);
    Image a = cut->readPixels(), b = whole->readPixels();
    // The same blocks in the same places; only pixels on a block's edge may fall to its neighbour.
    int differing = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 160; ++x) differing += a.pixel(x, y).r != b.pixel(x, y).r || a.pixel(x, y).g != b.pixel(x, y).g;
    EXPECT_LT(differing, 160 * 90 / 20) << c.dst.x << " " << c.angle;
    EXPECT_GT(a.pixel(130, 60).b, 0) << "the picture is there " << c.dst.x;
  }
  // Wholly off the target: nothing is drawn.
  SDL_SetRenderDrawColor(cut->sdl(), 0, 0, 0, 255);
  SDL_RenderClear(cut->sdl());
  copyCropped(cut->sdl(), 160, 90, tc, nullptr, {170, 0, 100, 100}, 0, {50, 50}, SDL_FLIP_NONE);
  copyCropped(cut->sdl(), 160, 90, tc, nullptr, {-300, -300, 200, 200}, 45, {100, 100}, SDL_FLIP_NONE);
  Image none = cut->readPixels();
  for (size_t i = 0; i < none.bytes().size(); i += 4) ASSERT_EQ(none.bytes()[i] + none.bytes()[i + 1] + none.bytes()[i + 2], 0);
}

TEST(Glow, ASteadyLightsBakedGlowAddsWhatTheLiveOneDoes) {
  auto d = RenderDevice::offscreen(48, 40);
  ASSERT_TRUE(d);
  int light = 0;
  const Color tint{1, 0.7f, 0.2f, 0.45f};
  auto draw = [&](SDL_Texture* t) {
    pattern(*d);
    SDL_Rect dst{2, 1, 40, 40};
    SDL_RenderCopy(d->sdl(), t, nullptr, &dst);
    return d->readPixels();
  };
  SDL_Texture* first = d->glow(40, 40, tint, &light);  // new: live
  ASSERT_TRUE(first);
  Image live = draw(first);
  SDL_Texture* second = d->glow(40, 40, tint, &light);  // the same as last frame: baked
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetTextureColorMod(second, &r, &g, &b);
  SDL_GetTextureAlphaMod(second, &a);
  EXPECT_EQ(r & g & b & a, 255) << "the tint is in the pixels";
  EXPECT_LE(largestDifference(draw(second), live), 2);
  // A light that changes (fading) goes back to the live glow.
  EXPECT_EQ(d->glow(40, 40, {1, 0.7f, 0.2f, 0.3f}, &light), first);
}

TEST(TintedText, DrawsWhatTheModulatedWhiteTextDoesAndFollowsItsTint) {
  auto d = RenderDevice::offscreen(220, 60), ref = RenderDevice::offscreen(220, 60);
  ASSERT_TRUE(d && ref);
  const std::string s = "Level complete!";
  auto drawTinted = [&](Color c) {
    RenderDevice::TextTexture t = d->text(s, 28, true, 0, 1, c);
    EXPECT_TRUE(t.tex && t.tinted);
    pattern(*d);
    SDL_Rect dst{4, 6, t.w, t.h};
    SDL_RenderCopy(d->sdl(), t.tex, nullptr, &dst);
    return d->readPixels();
  };
  auto drawModulated = [&](Color c) {
    RenderDevice::TextTexture t = ref->text(s, 28, true, 0, 1);
    EXPECT_TRUE(t.tex && !t.tinted);
    setModulation(t.tex, c);
    pattern(*ref);
    SDL_Rect dst{4, 6, t.w, t.h};
    SDL_RenderCopy(ref->sdl(), t.tex, nullptr, &dst);
    return ref->readPixels();
  };
  // A colour, then the same text fading: each frame's tint, never the one before.
  for (Color c : {Color{1, 0.85f, 0.63f, 1}, Color{0.5f, 0.84f, 1, 1}, Color{0.5f, 0.84f, 1, 0.4f}, Color{1, 0.2f, 0.1f, 0.05f}})
    EXPECT_LE(largestDifference(drawTinted(c), drawModulated(c)), 2) << c.r << " " << c.g << " " << c.b << " " << c.a;
  // White needs no copy.
  EXPECT_FALSE(d->text(s, 28, true, 0, 1, Color::white()).tinted);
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

TEST_F(UiSnap, AModulatedSmallPictureDrawsFromACopyWithTheModulationInIt) {
  dir.write("sprites/soft.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" viewBox="0 0 60 40" preserveAspectRatio="none">)"
            R"(<defs><linearGradient id="g"><stop offset="0" stop-color="#ff8000" stop-opacity="0.2"/>)"
            R"(<stop offset="1" stop-color="#2080ff" stop-opacity="1"/></linearGradient></defs>)"
            R"svg(<rect width="60" height="40" rx="12" fill="url(#g)"/></svg>)svg");
  auto d = RenderDevice::offscreen(80, 60), ref = RenderDevice::offscreen(80, 60);
  ASSERT_TRUE(d && ref);
  auto draw = [](RenderDevice& dev, SDL_Texture* t) {
    pattern(dev);
    SDL_Rect dst{7, 9, 60, 40};
    SDL_RenderCopy(dev.sdl(), t, nullptr, &dst);
    return dev.readPixels();
  };
  // Fading, then tinted: each draw in its own modulation.
  for (Color c : {Color{1, 1, 1, 0.8f}, Color{1, 1, 1, 0.3f}, Color{0.5f, 1, 0.2f, 0.9f}}) {
    SDL_Texture* t = d->fileTexture("sprites/soft.svg", 60, 40);
    SDL_Texture* r = ref->fileTexture("sprites/soft.svg", 60, 40);
    ASSERT_TRUE(t && r);
    setModulation(t, c);
    setModulation(r, c);
    SDL_Texture* baked = d->unmodulated(t);
    EXPECT_NE(baked, t);
    EXPECT_LE(largestDifference(draw(*d, baked), draw(*ref, r)), 2) << c.a;
  }
  // Unmodulated, it is the picture itself.
  SDL_Texture* t = d->fileTexture("sprites/soft.svg", 60, 40);
  EXPECT_EQ(d->unmodulated(t), t);
}

TEST_F(UiSnap, ABigPictureWithATranslucentRimIsDrawnInPartsToTheSamePixels) {
  // A panel: rounded, opaque inside, a soft translucent edge around.
  dir.write("sprites/panel.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200" preserveAspectRatio="none">)"
            R"(<rect width="300" height="200" rx="40" fill="#203060" fill-opacity="0.5"/>)"
            R"(<rect x="12" y="10" width="276" height="180" rx="30" fill="#3050a0"/><circle cx="150" cy="100" r="40" fill="#ffcc00"/></svg>)");
  auto d = RenderDevice::offscreen(330, 220), ref = RenderDevice::offscreen(330, 220);
  ASSERT_TRUE(d && ref);
  SDL_Texture* t = d->fileTexture("sprites/panel.svg", 300, 200);
  SDL_Texture* r = ref->fileTexture("sprites/panel.svg", 300, 200);
  ASSERT_TRUE(t && r);
  for (SDL_FRect dst : {SDL_FRect{11, 13, 300, 200}, SDL_FRect{-120, 90, 300, 200}}) {  // inside, past two edges
    pattern(*d);
    pattern(*ref);
    ASSERT_TRUE(d->copySplit(t, dst));
    SDL_RenderCopyF(ref->sdl(), r, nullptr, &dst);
    EXPECT_EQ(largestDifference(d->readPixels(), ref->readPixels()), 0) << dst.x;
  }
  // Not for a blit that is scaled, off whole pixels, or modulated.
  EXPECT_FALSE(d->copySplit(t, {0, 0, 301, 200}));
  EXPECT_FALSE(d->copySplit(t, {0.5f, 0, 300, 200}));
  setModulation(t, {1, 1, 1, 0.5f});
  EXPECT_FALSE(d->copySplit(t, {0, 0, 300, 200}));
}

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
