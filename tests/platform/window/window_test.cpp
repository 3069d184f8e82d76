#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/frontend.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/audio/audio.h"
#include "platform/window/display.h"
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
  fw::Image img = fw::Image::loadFile(dir.file("shot.png"));
  ASSERT_EQ(img.width(), 64);
  ASSERT_EQ(img.height(), 32);
  EXPECT_EQ(img.pixel(10, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_FALSE(f->screenshot(dir.file("missing/dir/shot.png")));

  o.offscreen = false;  // headless without screenshots draws nothing
  EXPECT_FALSE(createFrontend(o)->screenshot(dir.file("none.png")));
}

// A key is read where it sits: on a French board the key in W's place prints "Z", and the game
// reads it as W all the same; a key the game has no name for still has its position.
TEST(Window, KeysAreReadByPositionWhateverTheLayoutPrintsOnThem) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto f = createWindowFrontend(FrontendOptions{});
  if (!f) GTEST_SKIP() << "no window with SDL's dummy driver";
  Input::reset();
  Input::setScripted(false);
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode printed;
    Key key;
  } cases[] = {{SDL_SCANCODE_W, SDLK_z, Key::W}, {SDL_SCANCODE_A, SDLK_q, Key::A}, {SDL_SCANCODE_SEMICOLON, SDLK_m, Key::None}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.sym = c.printed;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Input::beginFrame();
    EXPECT_TRUE(f->pumpEvents());
    EXPECT_EQ(Input::firstScancodeDown(), int(c.scancode));
    EXPECT_TRUE(Input::getScancodeDown(c.scancode));
    if (c.key != Key::None) {
      EXPECT_TRUE(Input::getKeyDown(c.key));
    }
    EXPECT_FALSE(Input::getKeyDown(Key::Z));
    EXPECT_FALSE(Input::getKeyDown(Key::Q));
  }
  EXPECT_EQ(scancodeName(SDL_SCANCODE_SEMICOLON), ";");
  Input::reset();
}

// Minimised, the music fades out over half a second and comes back when the window does; a lost
// focus is reported for the level to pause on. A script-driven run ignores both.
TEST(Window, MinimisedFadesTheMusicAndLostFocusIsReported) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Display::reset();
  auto f = createWindowFrontend(FrontendOptions{});
  if (!f) GTEST_SKIP() << "no window with SDL's dummy driver";
  Input::setScripted(false);
  auto windowEvent = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Display::beginFrame();
    EXPECT_TRUE(f->pumpEvents());
  };
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(Display::focusLost());
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_FALSE(Display::focusLost());
  EXPECT_TRUE(Display::minimised());
  for (int i = 0; i < 15; ++i) f->present();
  EXPECT_GT(Audio::musicFade(), 0.0f);
  EXPECT_LT(Audio::musicFade(), 1.0f);
  for (int i = 0; i < 20; ++i) f->present();
  EXPECT_EQ(Audio::musicFade(), 0.0f);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  for (int i = 0; i < 35; ++i) f->present();
  EXPECT_EQ(Audio::musicFade(), 1.0f);

  Input::setScripted(true);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(Display::focusLost());
  Input::setScripted(false);
  Display::reset();
}

// The window opens where it was left (size and fullscreen), unless --size asks otherwise or
// that place is on no screen; fullscreen requests from the game reach it.
TEST(Window, OpensWhereItWasLeft) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    Display::Place left;
    bool sizeGiven;
    int width, height;
  } cases[] = {{{20, 30, 800, 600}, false, 800, 600},
               {{20, 30, 800, 600}, true, 1280, 720},
               {{-90000, -90000, 800, 600}, false, 1280, 720}};
  for (const Case& c : cases) {
    Display::reset();
    Display::reportPlace(c.left);
    FrontendOptions o;
    o.sizeGiven = c.sizeGiven;
    auto f = createWindowFrontend(o);
    if (!f) GTEST_SKIP() << "no window with SDL's dummy driver";
    EXPECT_EQ(Screen::width(), c.width);
    EXPECT_EQ(Screen::height(), c.height);
    ASSERT_TRUE(Display::place());
    EXPECT_EQ(Display::place()->width, c.width);
  }
  // Fullscreen from the start covers the screen; the game's request puts it back in a window.
  Display::reset();
  Display::reportFullscreen(true);
  auto f = createWindowFrontend(FrontendOptions{});
  ASSERT_TRUE(f);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(Screen::width(), desktop.w);
  EXPECT_EQ(Screen::height(), desktop.h);
  Display::setFullscreen(false);
  EXPECT_FALSE(Display::fullscreen());
  f.reset();
  Display::reset();
}
