// Pictures are rasterised at the size they are drawn at, on both axes, and pictures without a
// transparent pixel are copied rather than blended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/render_device.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "test_support.h"

using namespace fw;

namespace {

TEST(SvgSizedTo, TheRootAsksForTheSizeAndStretchesOverItsViewBox) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // width and height give the view box when there is none
      {R"(<svg xmlns="x" width="100" height="50"><rect/></svg>)",
       R"(<svg xmlns="x" width="30" height="20" viewBox="0 0 100.000000 50.000000" preserveAspectRatio="none"><rect/></svg>)"},
      // an own view box and aspect rule: the box stays, the rule is replaced
      {R"(<?xml version="1.0"?><!-- art --><svg width='64px' height="64" viewBox="0 0 8 8" preserveAspectRatio="xMidYMid meet" id="a">)",
       R"(<?xml version="1.0"?><!-- art --><svg id="a" width="30" height="20" viewBox="0 0 8 8" preserveAspectRatio="none">)"},
      // "<svgx" is not the root; a value holding '>' does not end the tag
      {R"(<svgx/><svg data-x="a>b" viewBox="0 0 2 2"/>)",
       R"(<svgx/><svg data-x="a>b" width="30" height="20" viewBox="0 0 2 2" preserveAspectRatio="none"/>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgSizedTo(c.in, 30, 20), c.out) << c.in;
  // Nothing to scale from, or no root at all: the text is left alone.
  for (const char* same : {R"(<svg width="50%" height="10"><rect/></svg>)", "<svg", "not a picture", R"(<svg a="b)"})
    EXPECT_EQ(svgSizedTo(same, 30, 20), same) << same;
}

TEST(SvgNaturalSize, WidthAndHeightElseTheViewBoxInWholePixels) {
  struct Case {
    const char* svg;
    Vec2 size;
  } cases[] = {
      {R"(<svg width="100" height="50" viewBox="0 0 10 10">)", {100, 50}},
      {R"(<svg width="72.5px" height="72.5">)", {73, 73}},  // rounded up, as the library does
      {R"(<svg viewBox="0,0,640,480">)", {640, 480}},
      {R"(<svg width="50%" height="20" viewBox="0 0 8 4">)", {8, 4}},
      {R"(<svg width="50%">)", {0, 0}},
      {"no picture", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(svgNaturalSize(c.svg), c.size) << c.svg;
}

class Raster : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
  std::unique_ptr<RenderDevice> device;
  void SetUp() override {
    EngineTest::SetUp();
    // A square frame, meant to stretch; a disc with its own aspect; a half-transparent square.
    dir.write("sprites/frame.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="none">)"
              R"(<rect width="100" height="100" fill="#ffffff"/><rect x="10" y="10" width="80" height="80" fill="#000000"/></svg>)");
    dir.write("sprites/disc.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><circle cx="10" cy="10" r="10" fill="#ff0000"/></svg>)");
    dir.write("sprites/glass.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#ffffff" fill-opacity="0.5"/></svg>)");
    Resources::setRoot(dir.path());
    device = RenderDevice::offscreen(64, 64);
    ASSERT_TRUE(device);
  }
  std::pair<int, int> sizeOf(SDL_Texture* t) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return {w, h};
  }
  SDL_BlendMode blendOf(SDL_Texture* t) {
    SDL_BlendMode m = SDL_BLENDMODE_INVALID;
    SDL_GetTextureBlendMode(t, &m);
    return m;
  }
};

TEST_F(Raster, DashedStrokesComeOutTheSameEveryTimeOnAnyThread) {
  dir.write("sprites/dashes.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect x="9" y="9" width="82" height="82" rx="6")"
            R"( fill="none" stroke="#5ec8ff" stroke-width="8" stroke-dasharray="14 8"/></svg>)");
  const std::string full = Resources::path("sprites/dashes.svg");
  auto pixels = [&] {
    fw::Raster r = fw::rasteriseFile(full, 97, 83);
    std::vector<uint32_t> v;
    if (!r.surface) return v;
    for (int y = 0; y < r.surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.surface->pixels) + size_t(y) * r.surface->pitch);
      v.insert(v.end(), row, row + r.surface->w);
    }
    SDL_FreeSurface(r.surface);
    return v;
  };
  const std::vector<uint32_t> alone = pixels();
  ASSERT_FALSE(alone.empty());
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i)
        if (pixels() != alone) ++torn;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(Raster, ACroppedScaledBlitCoversWhatTheWholeOneWould) {
  // Stripes of one texel each, so a texel landing a pixel off shows.
  dir.write("sprites/stripes.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="4" viewBox="0 0 16 4" preserveAspectRatio="none">)"
            R"(<rect width="16" height="4" fill="#ffffff"/><path d="M1 0h1v4h-1zM3 0h1v4h-1zM5 0h1v4h-1zM7 0h1v4h-1zM9 0h1v4h-1z)"
            R"(M11 0h1v4h-1zM13 0h1v4h-1zM15 0h1v4h-1z" fill="#000000"/></svg>)");
  struct Case {
    SDL_FRect dst;
    SDL_RendererFlip flip;
  };
  for (const Case& c : {Case{{-30.6f, 20.3f, 130.7f, 20.2f}, SDL_FLIP_NONE}, Case{{-70.2f, -9.7f, 140.9f, 90.4f}, SDL_FLIP_NONE},
                        Case{{-30.6f, 20.3f, 130.7f, 20.2f}, SDL_FLIP_HORIZONTAL}}) {
    SCOPED_TRACE(c.dst.x);
    auto draw = [&](bool whole) {
      auto d = RenderDevice::offscreen(64, 64);
      SDL_SetRenderDrawColor(d->sdl(), 255, 0, 0, 255);
      SDL_RenderClear(d->sdl());
      SDL_Texture* t = d->fileTexture("sprites/stripes.svg", 16, 4);
      if (whole) SDL_RenderCopyExF(d->sdl(), t, nullptr, &c.dst, 0, nullptr, c.flip);
      else copyCropped(d->sdl(), 64, 64, t, nullptr, c.dst, 0, {0, 0}, c.flip);
      return d->readPixels();
    };
    Image cropped = draw(false), whole = draw(true);
    // The same pixels covered, to the last column and row; the texels within a pixel of where the
    // whole blit puts them.
    const Rgba8 background{255, 0, 0, 255};
    int covered = 0, off = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        bool drawn = cropped.pixel(x, y) != background;
        EXPECT_EQ(drawn, whole.pixel(x, y) != background) << x << "," << y;
        if (!drawn) continue;
        ++covered;
        bool near = false;
        for (int dx = -1; dx <= 1; ++dx)
          near = near || (x + dx >= 0 && x + dx < 64 && whole.pixel(x + dx, y) == cropped.pixel(x, y));
        off += near ? 0 : 1;
      }
    EXPECT_GT(covered, 0);
    EXPECT_EQ(off, 0);
  }
}

TEST_F(Raster, APictureOfOneColourFillsJustThePixelsItsBlitWould) {
  // The same green, once flat (filled as a rectangle) and once with a speck of another colour
  // (blitted): they must cover the same pixels, whole sprites and tiles drawn a pixel wider alike.
  dir.write("sprites/flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10")"
                                R"( preserveAspectRatio="none"><rect width="10" height="10" fill="#208040"/></svg>)");
  dir.write("sprites/speck.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10")"
                                 R"( preserveAspectRatio="none"><rect width="10" height="10" fill="#208040"/>)"
                                 R"(<rect x="4.9" y="4.9" width="0.2" height="0.2" fill="#ff00ff"/></svg>)");
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled" : "whole");
    auto coverage = [&](const char* path) {
      Scene s("Flat");
      GameObject* cam = s.createObject("Cam");
      cam->transform().setLocalPosition({0, 0, -10});
      auto* c = cam->addComponent<Camera>();
      c->orthographicSize = 3.2f;  // 10 px per unit
      c->backgroundColor = {1, 0, 0, 1};
      GameObject* go = s.createObject("Pic");
      go->transform().setLocalPosition({0.517f, -0.283f, 0});
      SpriteRenderer* sr = tiled ? go->addComponent<TiledSprite>() : go->addComponent<SpriteRenderer>();
      sr->sprite = Sprite(path);
      sr->size = tiled ? Vec2{4.63f, 1.37f} : Vec2{5.03f, 3.37f};
      Image img = renderSceneToImage(s, 64, 64);
      std::vector<bool> drawn;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) drawn.push_back(img.pixel(x, y) != Rgba8{255, 0, 0, 255});
      return drawn;
    };
    EXPECT_EQ(coverage("sprites/flat.svg"), coverage("sprites/speck.svg"));
  }
}

TEST_F(Raster, SvgsComeBackAtTheSizeAskedOnBothAxes) {
  for (auto [w, h] : {std::pair{400, 40}, std::pair{40, 400}, std::pair{37, 37}}) {
    SDL_Texture* t = device->fileTexture("sprites/frame.svg", w, h);
    ASSERT_TRUE(t);
    EXPECT_EQ(sizeOf(t), std::make_pair(w, h));
  }
  // The frame stretched to 400 x 40 keeps its border at a tenth of each side, sharp: pixel
  // columns left of x = 40 are white, right of it black, with no smear between.
  device->resize(400, 40);
  SDL_Texture* t = device->fileTexture("sprites/frame.svg", 400, 40);
  SDL_Rect dst{0, 0, 400, 40};
  SDL_RenderCopy(device->sdl(), t, nullptr, &dst);
  Image img = device->readPixels();
  EXPECT_GT(img.pixel(38, 20).r, 240);
  EXPECT_LT(img.pixel(41, 20).r, 15);
  EXPECT_GT(img.pixel(200, 2).r, 240);
  EXPECT_LT(img.pixel(200, 5).r, 15);
}

TEST_F(Raster, OpaquePicturesAreCopiedUntilAnAlphaBelowOneIsSet) {
  SDL_Texture* frame = device->fileTexture("sprites/frame.svg", 32, 32);
  EXPECT_EQ(blendOf(frame), SDL_BLENDMODE_NONE);
  setModulation(frame, {1, 1, 1, 0.5f});
  EXPECT_EQ(blendOf(frame), SDL_BLENDMODE_BLEND);
  // Each getter starts over from the picture's own opacity.
  EXPECT_EQ(blendOf(device->fileTexture("sprites/frame.svg", 32, 32)), SDL_BLENDMODE_NONE);
  // Transparent corners or see-through fill: blended.
  EXPECT_EQ(blendOf(device->fileTexture("sprites/disc.svg", 32, 32)), SDL_BLENDMODE_BLEND);
  EXPECT_EQ(blendOf(device->fileTexture("sprites/glass.svg", 32, 32)), SDL_BLENDMODE_BLEND);
  EXPECT_EQ(blendOf(device->procedural(RenderDevice::Procedural::Glow, 32, 32)), SDL_BLENDMODE_BLEND);
  EXPECT_EQ(blendOf(device->procedural(RenderDevice::Procedural::White)), SDL_BLENDMODE_NONE);
}

TEST_F(Raster, PicturesOfOneColourAreKnownAsSuch) {
  Color c;
  SDL_Texture* glass = device->fileTexture("sprites/glass.svg", 300, 200);
  ASSERT_TRUE(device->uniformColor(glass, c));
  EXPECT_EQ(sizeOf(glass), std::make_pair(16, 16)) << "kept small: only its colour is drawn";
  EXPECT_NEAR(c.r, 1, 0.01f);
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
  EXPECT_FALSE(device->uniformColor(device->fileTexture("sprites/frame.svg", 30, 30), c));
  EXPECT_FALSE(device->uniformColor(device->fileTexture("sprites/disc.svg", 30, 30), c));  // transparent corners
  EXPECT_FALSE(device->uniformColor(device->procedural(RenderDevice::Procedural::White), c));
}

TEST_F(Raster, AGradientCopiedInBandsOfRowsMatchesItsBlend) {
  dir.write("sprites/grad.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">)"
            R"(<stop offset="0" stop-color="#0b1430" stop-opacity="0.3"/><stop offset="1" stop-color="#f0a040" stop-opacity="0.9"/>)"
            R"svg(</linearGradient></defs><rect width="64" height="64" fill="url(#g)"/></svg>)svg");
  auto slow = RenderDevice::offscreen(700, 64);
  device->resize(700, 64);
  for (RenderDevice* d : {device.get(), slow.get()})
    for (int x = 0; x < 700; x += 10) {
      SDL_SetRenderDrawColor(d->sdl(), Uint8(x), Uint8(255 - x / 3), 90, 255);
      SDL_Rect r{x, 0, 10, 64};
      SDL_RenderFillRect(d->sdl(), &r);
    }
  SDL_Texture* t = device->fileTexture("sprites/grad.svg", 600, 60);
  ASSERT_TRUE(device->drawRowBands(t, {50, 2, 600, 60}, {1, 1, 1, 0.8f}));
  SDL_Texture* ts = slow->fileTexture("sprites/grad.svg", 600, 60);
  setModulation(ts, {1, 1, 1, 0.8f});
  SDL_Rect dst{50, 2, 600, 60};
  SDL_RenderCopy(slow->sdl(), ts, nullptr, &dst);
  Image a = device->readPixels(), b = slow->readPixels();
  int worst = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.bytes()[i]) - int(b.bytes()[i])));
  EXPECT_LE(worst, 2);
  // Not for other pictures, other sizes or a colour tint.
  EXPECT_FALSE(device->drawRowBands(device->fileTexture("sprites/frame.svg", 60, 60), {0, 0, 60, 60}, Color::white()));
  EXPECT_FALSE(device->drawRowBands(t, {0, 0, 300, 60}, Color::white()));
  EXPECT_FALSE(device->drawRowBands(t, {50, 2, 600, 60}, {1, 0.5f, 1, 1}));
}

// A scene waiting to be shown: a camera and one sprite 40 x 20 px in a 64 x 64 frame.
std::unique_ptr<Scene> waitingScene() {
  auto s = std::make_unique<Scene>("Next");
  GameObject* cam = s->createObject("Cam");
  cam->transform().setLocalPosition({0, 0, -10});
  cam->addComponent<Camera>()->orthographicSize = 3.2f;  // 10 px per unit
  auto* sr = s->createObject("S")->addComponent<SpriteRenderer>();
  sr->sprite = Sprite("sprites/frame.svg");
  sr->size = {4, 2};
  return s;
}

// Runs `step` until `done` holds or a few seconds pass (the worker threads take their time).
template <class Step, class Done>
bool within(Step step, Done done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(Raster, AWaitingScenesPicturesAreMadeBeforeItsFirstFrame) {
  auto next = waitingScene();
  // Readying it draws nothing.
  Image before = device->readPixels();
  device->warmUp(*next);
  EXPECT_EQ(device->readPixels().bytes(), before.bytes());
  ASSERT_TRUE(within([&] { device->warmUp(*next); }, [&] { return device->hasFile("sprites/frame.svg", 40, 20); }));
  // Made ahead: the file is not read again when the scene draws it (it can even be gone).
  std::filesystem::remove(dir.path() + "/sprites/frame.svg");
  SDL_Texture* t = device->fileTexture("sprites/frame.svg", 40, 20);
  ASSERT_TRUE(t);
  EXPECT_EQ(sizeOf(t), std::make_pair(40, 20));
}

TEST_F(Raster, ASizeNearAReadiedOneDrawsThatOneUntilItsOwnIsMade) {
  auto next = waitingScene();
  ASSERT_TRUE(within([&] { device->warmUp(*next); }, [&] { return device->hasFile("sprites/frame.svg", 40, 20); }));
  // The scene settles at 44 x 22 once shown: the readied 40 x 20 stands in at once...
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 44, 22)), std::make_pair(40, 20));
  // ...until the exact one arrives from the worker, a frame or so later.
  EXPECT_TRUE(within([&] { device->endFrame(); },
                     [&] { return sizeOf(device->fileTexture("sprites/frame.svg", 44, 22)) == std::make_pair(44, 22); }));
  // Far from any readied size (more than a quarter off), the picture is made on the spot.
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 80, 20)), std::make_pair(80, 20));
}

TEST_F(Raster, AShownScenesHiddenPicturesAreMadeWhileItShows) {
  // A page to come (an inactive sprite) and a window not open yet (an inactive canvas).
  auto s = waitingScene();
  GameObject* page = s->createObject("Page");
  auto* sr = page->addComponent<SpriteRenderer>();
  sr->sprite = Sprite("sprites/disc.svg");
  sr->size = {2, 3};
  page->setActive(false);
  GameObject* cv = s->createObject("Window");
  cv->addComponent<ui::Canvas>();
  GameObject* pic = s->createObject("Pic", &cv->transform());
  auto* rt = pic->addComponent<ui::RectTransform>();
  rt->size = {480, 240};  // 32 x 16 pixels: a 960-wide canvas on the 64-pixel square
  pic->addComponent<ui::Image>()->sprite = Sprite("sprites/glass.svg");
  cv->setActive(false);
  Screen::setSize(64, 64);
  drawScene(*device, *s, {});
  // What shows is drawn in that frame; what is hidden comes from the workers meanwhile.
  EXPECT_TRUE(device->hasFile("sprites/frame.svg", 40, 20));
  auto hiddenReady = [&] { return device->hasFile("sprites/disc.svg", 20, 30) && device->hasFile("sprites/glass.svg", 32, 16); };
  EXPECT_TRUE(within([&] { device->endFrame(); }, hiddenReady));
  // Shown later, they are not read again.
  std::filesystem::remove(dir.path() + "/sprites/disc.svg");
  page->setActive(true);
  drawScene(*device, *s, {});
  EXPECT_TRUE(device->hasFile("sprites/disc.svg", 20, 30));
}

TEST_F(Raster, WhileASizeKeepsChangingTheNearestRasterStandsIn) {
  int owner = 0;
  // A window growing frame by frame: only its first size is made on the spot.
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 10, 5, &owner)), std::make_pair(10, 5));
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 200, 100, &owner)), std::make_pair(10, 5));
  // The (rounded) size asked meanwhile arrives from the workers and stands in once the size
  // settles, until the exact one follows.
  const int qw = quantizeRasterSize(200), qh = quantizeRasterSize(100);
  EXPECT_TRUE(within([&] { device->endFrame(); }, [&] { return device->hasFile("sprites/frame.svg", qw, qh); }));
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 200, 100, &owner)), std::make_pair(qw, qh));
  EXPECT_TRUE(within([&] { device->endFrame(); },
                     [&] { return sizeOf(device->fileTexture("sprites/frame.svg", 200, 100, &owner)) == std::make_pair(200, 100); }));
}

TEST_F(Raster, OnlyARasterOfTheSameShapeStandsIn) {
  int ring = 0, bar = 0, grower = 0;
  // Two objects draw the file at their own sizes: each gets its own raster, the second is not
  // taken as the first changing size.
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 60, 60, &ring)), std::make_pair(60, 60));
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 64, 6, &bar)), std::make_pair(64, 6));
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 60, 60, &ring)), std::make_pair(60, 60));
  // A changing size of another shape than any raster made is rasterised at once (rounded).
  device->fileTexture("sprites/frame.svg", 20, 40, &grower);
  const std::pair<int, int> wide{quantizeRasterSize(190), quantizeRasterSize(30)};
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 190, 30, &grower)), wide);
}

TEST_F(Raster, QueuingAScenesPicturesIsNotASizeChange) {
  device->drawStandIns(false);
  auto s = waitingScene();
  SpriteRenderer* sr = s->findObjectsOfType<SpriteRenderer>().at(0);
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 41, 21, sr)), std::make_pair(41, 21));
  // Walked at another size (as a hidden layout may place it), then drawn at its own again:
  // still its exact size, not the rounded one of a changing size.
  sr->size = {8.3f, 4.3f};
  device->warmUp(*s);
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 41, 21, sr)), std::make_pair(41, 21));
}

TEST_F(Raster, WithoutStandInsEachPictureIsDrawnFromItsOwnRaster) {
  device->drawStandIns(false);
  int owner = 0;
  device->fileTexture("sprites/frame.svg", 10, 5, &owner);
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 200, 100, &owner)),
            std::make_pair(quantizeRasterSize(200), quantizeRasterSize(100)));
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 11, 6)), std::make_pair(11, 6));
}

TEST_F(Raster, AnOwnerNotSeenLatelyIsNewNotResized) {
  // Owners are known by address: a new object where a dead one was is not a size change, whether
  // the old one stopped drawing frames ago or went with the scene before.
  device->drawStandIns(false);
  int owner = 0;
  device->fileTexture("sprites/frame.svg", 10, 5, &owner);
  for (int i = 0; i < 3; ++i) device->endFrame();
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 200, 100, &owner)), std::make_pair(200, 100));
  auto next = waitingScene();
  device->showing(*next);
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 120, 60, &owner)), std::make_pair(120, 60));
  // One drawn frame after frame at another size is still changing.
  device->endFrame();
  EXPECT_EQ(sizeOf(device->fileTexture("sprites/frame.svg", 130, 65, &owner)),
            std::make_pair(quantizeRasterSize(130), quantizeRasterSize(65)));
}

TEST_F(Raster, TexturesOfPicturesMadeInCodeGoWithTheirPictures) {
  // A capture per loading screen: each one's texture goes when the screen lets go of it.
  for (int i = 0; i < 20; ++i) {
    auto pic = std::make_shared<const Image>(64, 64, Rgba8{uint8_t(i), 0, 0, 255});
    ASSERT_TRUE(device->imageTexture(pic));
    device->endFrame();
    pic.reset();
    device->endFrame();
    EXPECT_EQ(device->cachedBytes(), 0u);
  }
}

}  // namespace
