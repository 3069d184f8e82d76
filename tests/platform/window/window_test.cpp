#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/frontend.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/window/window_frontend.h"
#include "test_support.h"

using namespace fw;

TEST(Window, LettersAreReadByPhysicalPosition) {
  struct Case {
    int scancode;
    Key key;
  };
  const Case cases[] = {{SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_A, Key::A},  {SDL_SCANCODE_S, Key::S},
                        {SDL_SCANCODE_D, Key::D}, {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_F3, Key::F3},
                        {SDL_SCANCODE_1, Key::Num1}, {SDL_SCANCODE_0, Key::Num0}, {SDL_SCANCODE_KP_ENTER, Key::Return},
                        {SDL_SCANCODE_CAPSLOCK, Key::None}};
  for (const Case& c : cases) EXPECT_EQ(keyFromScancode(c.scancode), c.key) << c.scancode;
}

class Offscreen : public fwtest::EngineTest {};

TEST_F(Offscreen, HeadlessScreenshotWritesTheFrameAsPng) {
  fwtest::TempDir dir;
  FrontendOptions o;
  o.headless = true;
  o.offscreen = true;
  o.width = 64;
  o.height = 32;
  auto f = createFrontend(o);
  Scene& s = newScene();
  s.createObject("Cam")->addComponent<Camera>()->backgroundColor = {1, 0, 0, 1};
  EXPECT_TRUE(f->pumpEvents());
  f->render(&s);
  ASSERT_TRUE(f->screenshot(dir.file("shot.png")));
  Image img = Image::loadFile(dir.file("shot.png"));
  ASSERT_EQ(img.width(), 64);
  ASSERT_EQ(img.height(), 32);
  EXPECT_EQ(img.pixel(10, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_FALSE(f->screenshot(dir.file("missing/dir/shot.png")));

  o.offscreen = false;  // headless without screenshots draws nothing
  EXPECT_FALSE(createFrontend(o)->screenshot(dir.file("none.png")));
}
