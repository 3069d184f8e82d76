/*
 * Keeps the input state of the current frame in static arrays and flags, once by named Key and
 * once by physical scancode. Press and touch calls record both what is held and what began since
 * beginFrame(), which clears only the per-frame part. Events must therefore be fed after
 * beginFrame() and before the game reads them. Presses, touches and the wheel also set the device
 * used last.
 */
#include "platform/input/input.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <cctype>
#include <cstring>

namespace fw {

namespace {
// Indexed by Key, so the order must match the enum; the assertion below catches a wrong count but
// not swapped names.
const char* const kNames[] = {
    "None", "W", "A", "S", "D", "Up", "Down", "Left", "Right", "Escape", "Space", "Return", "Backspace", "Tab",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Q", "E", "R", "F", "G", "H", "M", "N", "P", "Z", "X", "C", "V", "B",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "PadUp", "PadDown", "PadLeft", "PadRight"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Key::Count));

bool sameIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}
}  // namespace

Key keyFromName(std::string_view name) {
  if (sameIgnoreCase(name, "Enter")) return Key::Return;
  if (sameIgnoreCase(name, "Esc")) return Key::Escape;
  // Starts at 1 because entry 0 is the name of no key.
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (sameIgnoreCase(name, kNames[i])) return Key(i);
  return Key::None;
}

int scancodeOf(Key k) {
  if (k == Key::None) return 0;
  // Some keys share a Key (Return and keypad Enter, Escape and Back): the first is the one.
  for (int sc = 1; sc < scancode::Count; ++sc)
    if (keyFromScancode(sc) == k) return sc;
  return 0;
}

std::string scancodeName(int sc) {
  if (sc <= 0 || sc >= scancode::Count) return "";
  return SDL_GetScancodeName(SDL_Scancode(sc));
}

const char* keyName(Key k) { return size_t(k) < size_t(Key::Count) ? kNames[size_t(k)] : "None"; }

// Works on held keys, and opposite directions cancel out: A with Right gives 0, while A with Left
// is still -1.
float Input::horizontalAxis() {
  float v = 0;
  if (held_[size_t(Key::A)] || held_[size_t(Key::Left)] || held_[size_t(Key::PadLeft)]) v -= 1;
  if (held_[size_t(Key::D)] || held_[size_t(Key::Right)] || held_[size_t(Key::PadRight)]) v += 1;
  return v;
}

void Input::beginFrame() {
  std::memset(down_, 0, sizeof down_);
  std::memset(scDown_, 0, sizeof scDown_);
  firstSc_ = 0;
  anyDown_ = false;
  touchBegan_ = false;
  touchEnded_ = false;
  touchDelta_ = {};
  // Next frame's movement is measured from here, so a resting finger gives zero.
  lastPos_ = touchPos_;
  wheel_ = 0;
}

void Input::markScancode(int sc) {
  if (sc <= 0 || sc >= scancode::Count) return;
  // A repeated press of a held key is not a new one, so it doesn't count as going down again.
  if (!scHeld_[sc]) {
    scDown_[sc] = true;
    if (!firstSc_) firstSc_ = sc;
  }
  scHeld_[sc] = true;
  anyDown_ = true;
  device_ = InputDevice::Keyboard;
}

void Input::pressScancode(int sc) {
  markScancode(sc);
  Key k = keyFromScancode(sc);
  if (k == Key::None) return;
  // When two positions share a Key, pressing the second while the first is held marks a new
  // scancode but no new Key press.
  if (!held_[size_t(k)]) down_[size_t(k)] = true;
  held_[size_t(k)] = true;
}

void Input::releaseScancode(int sc) {
  if (sc > 0 && sc < scancode::Count) scHeld_[sc] = false;
  releaseKey(keyFromScancode(sc));
}

void Input::pressKey(Key k) {
  if (k == Key::None) return;
  markScancode(scancodeOf(k));
  if (!held_[size_t(k)]) down_[size_t(k)] = true;
  held_[size_t(k)] = true;
  anyDown_ = true;
  // Decided after markScancode(), which sets the keyboard as the device whenever the key has a
  // position.
  bool pad = k == Key::PadUp || k == Key::PadDown || k == Key::PadLeft || k == Key::PadRight;
  device_ = pad ? InputDevice::Gamepad : InputDevice::Keyboard;
}

void Input::releaseKey(Key k) {
  if (k == Key::None) return;
  held_[size_t(k)] = false;
  int sc = scancodeOf(k);
  if (sc > 0) scHeld_[sc] = false;
}

void Input::consumeKey(Key k) {
  if (k == Key::None) return;
  down_[size_t(k)] = false;
  int sc = scancodeOf(k);
  if (sc > 0) scDown_[sc] = false;
  // A taken key is no longer the frame's first: a key-capturing screen must not see it.
  if (firstSc_ == sc || (firstSc_ && keyFromScancode(firstSc_) == k)) {
    // With keypad Enter, sc is the main Return position, so the one really pressed has to be
    // cleared too.
    if (firstSc_ != sc && firstSc_ > 0) scDown_[firstSc_] = false;
    firstSc_ = 0;
    // Picks the lowest scancode among the remaining presses, not the earliest, as the order of
    // presses isn't stored.
    for (int i = 1; i < scancode::Count && !firstSc_; ++i)
      if (scDown_[i]) firstSc_ = i;
  }
}

void Input::touchAt(Vec2 pos) {
  device_ = InputDevice::Pointer;
  if (!touchDown_) {
    touchDown_ = true;
    touchBegan_ = true;
    // A new touch starts with no movement instead of a jump from the previous one. Later moves in
    // a frame add up: from x 100 to 110 and then 115 gives 15.
    lastPos_ = pos;
    anyDown_ = true;
  }
  touchPos_ = pos;
  touchDelta_ = pos - lastPos_;
}

void Input::releaseTouch() {
  // Releasing without a touch reports no end. The last position stays readable.
  if (touchDown_) touchEnded_ = true;
  touchDown_ = false;
}

// Forgets held keys as well, unlike beginFrame(), but leaves the scripted setting alone.
void Input::reset() {
  std::memset(down_, 0, sizeof down_);
  std::memset(held_, 0, sizeof held_);
  std::memset(scDown_, 0, sizeof scDown_);
  std::memset(scHeld_, 0, sizeof scHeld_);
  firstSc_ = 0;
  touchDown_ = touchBegan_ = touchEnded_ = anyDown_ = false;
  touchPos_ = touchDelta_ = lastPos_ = {};
  wheel_ = 0;
  device_ = InputDevice::Pointer;
}

}  // namespace fw
