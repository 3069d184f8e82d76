#pragma once
// Input as the game reads it: the first touch (the left mouse button on the desktop), keys that
// went down this frame, a horizontal axis. Positions are window pixels with y up.
// Letter keys are physical positions, so W/A/S/D sit in the same place on any layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"

namespace fw {

enum class Key : uint8_t {
  None, W, A, S, D, Up, Down, Left, Right, Escape, Space, Return, Backspace, Tab,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Q, E, R, F, G, H, M, N, P, Z, X, C, V, B, Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  // A gamepad's d-pad and left stick: directions of their own, whatever the keyboard is bound to.
  PadUp, PadDown, PadLeft, PadRight,
  Count
};

Key keyFromName(std::string_view name);  // case ignored; Key::None when unknown
const char* keyName(Key k);

// Physical key positions: USB HID usage ids, the numbers SDL gives its scancodes. A key's
// scancode names where it sits, not what the layout prints on it.
namespace scancode {
constexpr int A = 4, D = 7, P = 19, S = 22, W = 26, Escape = 41, Count = 512;
}
int scancodeOf(Key k);  // the key's position on a US board; 0 for Key::None
Key keyFromScancode(int scancode);  // Key::None for keys the game has no name for
// What the settings screen shows for a key ("W", "Left Shift", "Keypad 4"); "" for none.
std::string scancodeName(int scancode);

// What the player used last: the texts that name a device ("Click", "Press Enter", "Press A")
// follow it.
enum class InputDevice : uint8_t { Pointer, Keyboard, Gamepad };

class Input {
 public:
  static int touchCount() { return touchDown_ ? 1 : 0; }
  static Vec2 touchPosition() { return touchPos_; }
  // Movement of the first touch since the last frame.
  static Vec2 touchDelta() { return touchDelta_; }
  static bool touchBegan() { return touchBegan_; }
  static bool touchEnded() { return touchEnded_; }
  static bool getKeyDown(Key k) { return k != Key::None && down_[size_t(k)]; }
  static bool getKey(Key k) { return k != Key::None && held_[size_t(k)]; }
  static bool anyKeyDown() { return anyDown_; }
  // Keys by physical position (scancode). firstScancodeDown: the first one that went down this
  // frame, 0 for none.
  static bool getScancodeDown(int sc) { return sc > 0 && sc < scancode::Count && scDown_[sc]; }
  static int firstScancodeDown() { return firstSc_; }
  // -1 .. 1 from A/D and the arrow keys.
  static float horizontalAxis();
  static float wheel() { return wheel_; }

  // Feeding, from the window, the input script or tests. beginFrame() clears per-frame events.
  static void beginFrame();
  static void pressKey(Key k);
  static void releaseKey(Key k);
  // The key's press this frame is taken: later readers this frame do not see it go down.
  static void consumeKey(Key k);
  // A real keyboard's key: its position and the Key it reads as.
  static void pressScancode(int sc);
  static void releaseScancode(int sc);
  static void touchAt(Vec2 pos);  // down (first frame) or move
  static void releaseTouch();
  static void addWheel(float w) {
    wheel_ += w;
    device_ = InputDevice::Pointer;
  }
  // The device that pressed or moved last. Touches and the wheel count as the pointer, keys as
  // the keyboard (a gamepad's d-pad reads as one); the window tells of gamepads and mouse moves.
  static InputDevice lastDevice() { return device_; }
  static void useDevice(InputDevice d) { device_ = d; }
  static void reset();
  // When set, real devices are ignored (a script drives the game).
  static void setScripted(bool s) { scripted_ = s; }
  static bool scripted() { return scripted_; }

 private:
  static inline bool touchDown_ = false, touchBegan_ = false, touchEnded_ = false;
  static inline Vec2 touchPos_{}, touchDelta_{}, lastPos_{};
  static inline bool down_[size_t(Key::Count)] = {};
  static inline bool held_[size_t(Key::Count)] = {};
  static inline bool anyDown_ = false;
  static inline bool scDown_[scancode::Count] = {};
  static inline bool scHeld_[scancode::Count] = {};
  static inline int firstSc_ = 0;
  static void markScancode(int sc);
  static inline float wheel_ = 0;
  static inline bool scripted_ = false;
  static inline InputDevice device_ = InputDevice::Pointer;
};

// Window size in pixels and orientation settings (desktop windows stay landscape).
class Screen {
 public:
  static int width() { return w_; }
  static int height() { return h_; }
  static void setSize(int w, int h) {
    w_ = w;
    h_ = h;
  }
  static inline bool autorotateToPortrait = false;
  static inline bool autorotateToPortraitUpsideDown = false;
  static inline bool autorotateToLandscapeLeft = true;
  static inline bool autorotateToLandscapeRight = true;
  enum class Orientation { AutoRotation, LandscapeLeft, LandscapeRight, Portrait };
  static inline Orientation orientation = Orientation::LandscapeLeft;

 private:
  static inline int w_ = 1280, h_ = 720;
};

}  // namespace fw
