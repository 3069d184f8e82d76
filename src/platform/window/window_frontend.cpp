/*
 * Connects the game to SDL: one frontend shows scenes in a real window and turns SDL events into
 * Input, Screen and Display state, the other draws into an off-screen device. In the window,
 * render() draws the frame, screenshot() may then read it back, and present() shows it, waits for
 * the next time slot and steps the music fade. The off-screen one only remembers the scene in
 * render() and draws when a picture is needed. Display carries the window's place and fullscreen
 * state both ways, so a new window can open where the last one was.
 */
#include "platform/window/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "platform/window/display.h"

namespace fw {

// Keys that mean the same share one Key, such as keypad Enter and Return, or Android's back button
// and Escape. Scancodes without a match give Key::None.
Key keyFromScancode(int sc) {
  switch (sc) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_Q: return Key::Q;
    case SDL_SCANCODE_E: return Key::E;
    case SDL_SCANCODE_R: return Key::R;
    case SDL_SCANCODE_F: return Key::F;
    case SDL_SCANCODE_G: return Key::G;
    case SDL_SCANCODE_H: return Key::H;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_N: return Key::N;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_Z: return Key::Z;
    case SDL_SCANCODE_X: return Key::X;
    case SDL_SCANCODE_C: return Key::C;
    case SDL_SCANCODE_V: return Key::V;
    case SDL_SCANCODE_B: return Key::B;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_0: return Key::Num0;
    default: break;
  }
  // These ranges rely on Key listing Num1 to Num9 and F1 to F12 in unbroken order, as SDL does:
  // SDL_SCANCODE_3 gives Num1 + 2. SDL puts 0 after 9, so it has its own case above.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key(int(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (sc - SDL_SCANCODE_F1));
  return Key::None;
}

namespace {

// Drawing the frame and writing it out, shared by the window and the off-screen target.
class FrameTarget {
 public:
  // The off-screen frontend uses only this flag of the class, because it draws on demand and calls
  // drawScene itself.
  bool debugShapes = false;

  void draw(RenderDevice& d, Scene* s) {
    if (Time::isDevelopmentBuild() && Input::getKeyDown(Key::F3)) debugShapes = !debugShapes;
    if (!s) {
      SDL_SetRenderDrawColor(d.sdl(), 0, 0, 0, 255);
      SDL_RenderClear(d.sdl());
      d.forgetLastFrame();
      return;
    }
    RenderOptions o;
    o.debugShapes = debugShapes && Time::isDevelopmentBuild();
    drawScene(d, *s, o);
  }
};

// Keeps the last scene given to render() and draws it at most once per render() call, however many
// screenshots follow. Sizes below 1 are raised to 1.
class OffscreenFrontend : public Frontend {
 public:
  explicit OffscreenFrontend(const FrontendOptions& o)
      : w_(std::max(1, o.width)), h_(std::max(1, o.height)), everyFrame_(o.everyFrame) {
    // Drawing every frame, it stands for a window: its target is there before the first frame,
    // as a window's renderer is.
    if (everyFrame_) device();
  }

  bool pumpEvents() override { return true; }
  // Drawn on demand: only the frames that are written out cost anything.
  void render(Scene* s) override {
    // Only the pointer is kept, so the scene must outlive any screenshot() taken before the next
    // render().
    scene_ = s;
    drawn_ = false;
    // Read here and not in draw(), which may not run in the frame where the key goes down.
    if (Time::isDevelopmentBuild() && Input::getKeyDown(Key::F3)) target_.debugShapes = !target_.debugShapes;
    // A frame someone asked to keep (the loading screen's picture) is drawn as well.
    if (everyFrame_ || frameCaptureRequested()) draw();
  }
  // Does not create the device: without one there is nothing to prepare yet.
  void warmUp(const Scene& next) override {
    if (device_) device_->warmUp(next);
  }
  bool screenshot(const std::string& path) override {
    if (!draw()) return false;
    return device_->readPixels().savePNG(path);
  }

 private:
  // Makes the device on first use. After a failure device_ stays null, so the next call tries
  // again.
  RenderDevice* device() {
    if (!device_) {
      device_ = RenderDevice::offscreen(w_, h_);
      if (!device_) return nullptr;
      // Frames drawn only to be written out are compared picture by picture: exact, whatever the
      // threads' timing. Drawn every frame, they keep the window's real-time behaviour.
      device_->drawStandIns(everyFrame_);
    }
    return device_.get();
  }
  // Returns false only when there is no device. A null scene draws nothing but still counts as
  // drawn, so screenshot() then saves whatever the device holds.
  bool draw() {
    if (!device()) return false;
    if (!drawn_) {
      RenderOptions o;
      o.debugShapes = target_.debugShapes && Time::isDevelopmentBuild();
      if (scene_) drawScene(*device_, *scene_, o);
      drawn_ = true;
    }
    return true;
  }

  int w_, h_;
  bool everyFrame_;
  Scene* scene_ = nullptr;
  bool drawn_ = false;
  FrameTarget target_;
  std::unique_ptr<RenderDevice> device_;
};

// Owns the SDL window, renderer and opened gamepads. init() must have succeeded before any other
// method is called, since they use window_, renderer_ and device_ unchecked.
class WindowFrontend : public Frontend {
 public:
  bool init(const FrontendOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::error(std::string("window: ") + SDL_GetError());
      return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a player would see no game.
    const char* driver = SDL_GetCurrentVideoDriver();
    // If SDL_VIDEODRIVER is set, such a driver was asked for and is accepted.
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      Log::error(std::string("window: no display (video driver \"") + driver + "\")");
      return false;
    }
    // Gamepads are optional: a failure here is logged and the window opens without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::line(std::string("GAMEPAD off: ") + SDL_GetError());
    // SDL reads this hint when a texture is created, so it has to be set before any are made. "1"
    // means linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Below this the menus' texts stop being readable.
    constexpr int kMinWidth = 640, kMinHeight = 480;
    // Where the player left the window, unless the command line asked for a size or that place
    // is on no screen any more.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
    // Size and position are taken together or not at all: a place that is off every screen also
    // gives up its saved size, and the window opens centred at the size in the options.
    if (auto p = Display::place(); p && !o.sizeGiven && onSomeScreen(*p)) x = p->x, y = p->y, w = p->width, h = p->height;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (Display::fullscreen()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Fallwise", x, y, std::max(kMinWidth, w), std::max(kMinHeight, h), flags);
    if (!window_) {
      Log::error(std::string("window: ") + SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    if (!Display::fullscreen()) notePlace();
    // The handler captures this, so the destructor has to clear it before the window goes away.
    Display::fullscreenHandler = [this](bool on) { setFullscreen(on); };
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Without a usable graphics driver the software renderer still shows the game.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      Log::error(std::string("renderer: ") + SDL_GetError());
      return false;
    }
    device_ = RenderDevice::forRenderer(renderer_);
    // Gives Screen the drawable size before the first frame, without waiting for a resize event.
    syncSize();
    Audio::open();
    next_ = SDL_GetPerformanceCounter();
    frameStart_ = next_;
    // Measuring aid: the work time of every frame in ms, one line each, and a line "# scene NAME"
    // before the first frame of each scene; written when the window closes (tests of a stalling
    // statistics service read it).
    if (const char* f = SDL_getenv("FALLWISE_FRAME_TIMES")) frameTimesFile_ = f;
    return true;
  }

  // Also runs after a failed init(), hence the null checks. The order matters: device_ was made
  // for renderer_ and goes first, then the renderer, then its window, and the SDL subsystems are
  // shut down last.
  ~WindowFrontend() override {
    if (!frameTimesFile_.empty()) {
      if (FILE* f = std::fopen(frameTimesFile_.c_str(), "w")) {
        for (const auto& [ms, scene] : frameTimes_) {
          if (!scene.empty()) std::fprintf(f, "# scene %s\n", scene.c_str());
          std::fprintf(f, "%.3f\n", ms);
        }
        std::fclose(f);
      }
    }
    Display::fullscreenHandler = nullptr;
    device_.reset();
    for (auto* c : pads_) SDL_GameControllerClose(c);
    Audio::close();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // Empties the event queue and returns false once the player has asked to close; events behind
  // the close request are still handled. While a script drives the game, real keys, pointer, wheel
  // and gamepad input is dropped, but closing, resizing, moving and gamepads coming or going still
  // count.
  bool pumpEvents() override {
    bool open = true;
    bool scripted = Input::scripted();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            syncSize();
            notePlace();
          }
          if (e.window.event == SDL_WINDOWEVENT_MOVED) notePlace();
          // A script drives the game: the real window's focus and state changes must not.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !scripted) {
            // The button may be let go over another window, so a held touch ends here. With
            // mouseDown_ cleared, a late button-up event is ignored.
            if (mouseDown_) Input::releaseTouch();
            mouseDown_ = false;
            Display::reportFocusLost();
          }
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !scripted) Display::reportMinimised(true);
          if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
               e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) && !scripted)
            Display::reportMinimised(false);
          break;
        case SDL_KEYDOWN:
          if (scripted || e.key.repeat) break;
          // The press of F11 is handled here and is not passed on to Input.
          if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
            Display::setFullscreen(!Display::fullscreen());
            break;
          }
          Input::pressScancode(e.key.keysym.scancode);
          break;
        case SDL_KEYUP:
          if (!scripted) Input::releaseScancode(e.key.keysym.scancode);
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also makes mouse events out of touches. The finger events below handle those, so
          // they are skipped here or each touch would count twice.
          if (scripted || e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
          mouseDown_ = true;
          Input::touchAt(toPixels(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (scripted || e.motion.which == SDL_TOUCH_MOUSEID) break;
          ui::UISystem::setHoverPosition(toPixels(e.motion.x, e.motion.y));
          // Small jitter must not take over from keys or gamepad: a move of 1 and 1 adds up to 2
          // and is ignored, 2 and 1 make 3 and switch to the pointer.
          if (std::abs(e.motion.xrel) + std::abs(e.motion.yrel) > 2) Input::useDevice(InputDevice::Pointer);
          if (mouseDown_) Input::touchAt(toPixels(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (scripted || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
          mouseDown_ = false;
          // The touch is moved to the release point first, so that it ends where the button came
          // up.
          Input::touchAt(toPixels(e.button.x, e.button.y));
          Input::releaseTouch();
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
          if (scripted) break;
          // One finger at a time acts as the touch. Others are ignored until it lifts, and one
          // that was already down by then does not take over, since only a new finger-down claims
          // the slot.
          if (fingerId_ < 0 && e.type == SDL_FINGERDOWN) fingerId_ = e.tfinger.fingerId;
          if (e.tfinger.fingerId == fingerId_)
            Input::touchAt({e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height()});
          break;
        case SDL_FINGERUP:
          if (!scripted && e.tfinger.fingerId == fingerId_) {
            // Negative means that no finger is being followed, so the next finger-down can claim
            // the touch.
            fingerId_ = -1;
            Input::releaseTouch();
          }
          break;
        case SDL_MOUSEWHEEL:
          // Smooth wheels and touchpads report fractions in preciseY; when it is 0 the whole steps
          // are used.
          if (!scripted) Input::addWheel(e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y));
          break;
        case SDL_CONTROLLERDEVICEADDED:
          // SDL sends this event for pads that were plugged in before the start as well, so init()
          // needs no search. Here "which" is a device index; in the removal event it is an
          // instance id, which is why that case compares ids.
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(c);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(pads_, [&](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
            SDL_GameControllerClose(c);
            return true;
          });
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          if (scripted) break;
          // Buttons without a mapping go on as Key::None, and pressing one still makes the gamepad
          // the current device.
          Key k = Key::None;
          switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::PadUp; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::PadDown; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::PadLeft; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::PadRight; break;
            case SDL_CONTROLLER_BUTTON_START: k = Key::Escape; break;
            case SDL_CONTROLLER_BUTTON_A: k = Key::Return; break;
            case SDL_CONTROLLER_BUTTON_B: k = Key::Escape; break;  // back, as on every console
            default: break;
          }
          if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            Input::pressKey(k);
            Input::useDevice(InputDevice::Gamepad);
          } else {
            Input::releaseKey(k);
          }
          break;
        }
        case SDL_CONTROLLERAXISMOTION:
          if (!scripted) {
            stickAxis(e.caxis.axis, e.caxis.value);
            // The same threshold as in stickAxis(), so a slightly drifting stick does not take
            // over from the pointer. Every axis counts here, not just the left stick.
            if (std::abs(e.caxis.value) > 16000) Input::useDevice(InputDevice::Gamepad);
          }
          break;
        default: break;
      }
    }
    return open;
  }

  void render(Scene* s) override {
    target_.draw(*device_, s);
    if (!frameTimesFile_.empty()) {
      std::string name = s ? s->name() : std::string("-");
      // Set only on a frame whose scene name differs from the last: frames in A, A, B give "A", ""
      // and "B". present() stores it with that frame's time. No scene counts as "-".
      framesScene_ = name != lastScene_ ? name : std::string();
      lastScene_ = std::move(name);
    }
  }

  void warmUp(const Scene& next) override { device_->warmUp(next); }

  bool screenshot(const std::string& path) override {
    // Read before present(): the back buffer still holds this frame.
    return device_->readPixels().savePNG(path);
  }

  void present() override {
    SDL_RenderPresent(renderer_);
    // Music fades out over half a second while minimised and back in when restored.
    float target = Display::minimised() ? 0.0f : 1.0f, fade = Audio::musicFade();
    if (fade != target) Audio::setMusicFade(fade < target ? std::min(target, fade + 1 / 30.0f) : std::max(target, fade - 1 / 30.0f));
    // Frames paced to 1/60 s of real time; a late frame restarts the schedule instead of racing.
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 slot = freq / 60;
    next_ += slot;
    Uint64 now = SDL_GetPerformanceCounter();
    // Taken before the wait below, and frameStart_ is set after it, so the figure covers the
    // frame's work and SDL_RenderPresent but not the pacing.
    if (!frameTimesFile_.empty())
      frameTimes_.emplace_back(float(double(now - frameStart_) * 1000.0 / double(freq)), std::move(framesScene_));
    // Up to four slots behind, about 67 ms, the schedule stands and the next frames wait less to
    // catch up. Beyond that the lost time is dropped.
    if (now > next_ + slot * 4) next_ = now;
    while ((now = SDL_GetPerformanceCounter()) < next_) {
      Uint64 left = next_ - now;
      Uint32 ms = Uint32(left * 1000 / freq);
      // SDL_Delay can oversleep, so it is asked for one millisecond less and the loop spins
      // through the rest: with 10.4 ms left, ms is 10 and the delay is 9.
      if (ms > 1) SDL_Delay(ms - 1);
    }
    frameStart_ = SDL_GetPerformanceCounter();
  }

 private:
  // Uses the renderer's size in pixels, not the window's size. A zero size, as when the query
  // fails, leaves the last good one in Screen.
  void syncSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w > 0 && h > 0) Screen::setSize(w, h);
  }

  Vec2 toPixels(int x, int y) const {
    // Window coordinates to drawable pixels (they differ on high-density screens), y up.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // For example, an 800 x 600 window with 1600 x 1200 pixels has a scale of 2, so the point
    // (100, 50) becomes (200, 1100). The max() guards against dividing by zero.
    float sx = float(Screen::width()) / std::max(1, ww), sy = float(Screen::height()) / std::max(1, wh);
    return {x * sx, Screen::height() - y * sy};
  }

  // Carries out Display::setFullscreen(). SDL is called only when the window is not already in the
  // wanted state, and Screen is updated at once.
  void setFullscreen(bool on) {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full != on) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Display::reportFullscreen(on);
    syncSize();
  }

  // The windowed place only: a fullscreen, maximised or minimised window keeps the last one.
  void notePlace() {
    Uint32 f = SDL_GetWindowFlags(window_);
    if (f & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    Display::Place p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) Display::reportPlace(p);
  }

  // A saved place counts if at least 100 x 50 of it lies in one display's usable area. A window
  // whose left edge is at 1850 on a single screen 1920 wide shows only 70 and is refused.
  static bool onSomeScreen(const Display::Place& p) {
    SDL_Rect want{p.x, p.y, p.width, p.height};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
      SDL_Rect b, in;
      // At least a good grip of the title bar on a screen.
      if (SDL_GetDisplayUsableBounds(i, &b) == 0 && SDL_IntersectRect(&want, &b, &in) && in.w >= 100 && in.h >= 50)
        return true;
    }
    return false;
  }

  // Turns the left stick into held PadLeft, PadRight, PadUp and PadDown keys, each axis on its
  // own. Pushed right to 17000 it presses PadRight; back at 10000 the key stays held; at 7000 it
  // is released; at 10000 again nothing happens until 16000 is passed.
  void stickAxis(int axis, int value) {
    Key neg, pos;
    int idx;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
      neg = Key::PadLeft, pos = Key::PadRight, idx = 0;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
      neg = Key::PadUp, pos = Key::PadDown, idx = 1;  // stick y grows downward
    } else {
      return;
    }
    // Hysteresis: on past half way, off again below a quarter.
    int dir = stick_[idx];
    if (value > 16000) dir = 1;
    else if (value < -16000) dir = -1;
    else if (std::abs(value) < 8000) dir = 0;
    if (dir == stick_[idx]) return;
    // The old direction is released before the new one is pressed, so a quick swing from one side
    // to the other never leaves both keys down.
    if (stick_[idx] == 1) Input::releaseKey(pos);
    if (stick_[idx] == -1) Input::releaseKey(neg);
    if (dir == 1) Input::pressKey(pos);
    if (dir == -1) Input::pressKey(neg);
    stick_[idx] = dir;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  FrameTarget target_;
  std::vector<SDL_GameController*> pads_;
  bool mouseDown_ = false;
  SDL_FingerID fingerId_ = -1;
  int stick_[2] = {0, 0};
  Uint64 next_ = 0;
  Uint64 frameStart_ = 0;
  std::string frameTimesFile_;
  std::vector<std::pair<float, std::string>> frameTimes_;  // the scene's name on its first frame
  std::string framesScene_, lastScene_;
};

}  // namespace

// Returns null when init() fails; the half-built frontend is destroyed on the way out and closes
// what it had opened.
std::unique_ptr<Frontend> createWindowFrontend(const FrontendOptions& opts) {
  auto f = std::make_unique<WindowFrontend>();
  if (!f->init(opts)) return nullptr;
  return f;
}

// Gives a frontend even if no device can be made; screenshot() then returns false.
std::unique_ptr<Frontend> createOffscreenFrontend(const FrontendOptions& opts) {
  return std::make_unique<OffscreenFrontend>(opts);
}

}  // namespace fw
