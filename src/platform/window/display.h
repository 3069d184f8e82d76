#pragma once
// The game window as the game sees it: fullscreen on or off, where it sits, whether it has the
// focus or is minimised. The window frontend carries out requests and reports its events here;
// headless runs keep the flags, so a run behaves the same with and without a window.
#include <functional>
#include <optional>

namespace fw {

class Display {
 public:
  struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place&) const = default;
  };

  static bool fullscreen() { return fullscreen_; }
  static void setFullscreen(bool on);

  // The windowed size and position (kept while fullscreen); none without a window.
  static std::optional<Place> place() { return place_; }

  // Focus lost since the last frame began (the window reports it; tests may too).
  static bool focusLost() { return focusLost_; }
  static bool minimised() { return minimised_; }

  // From the window frontend.
  static void beginFrame() { focusLost_ = false; }
  static void reportFocusLost() { focusLost_ = true; }
  static void reportMinimised(bool on) { minimised_ = on; }
  static void reportPlace(const Place& p) { place_ = p; }
  static void reportFullscreen(bool on) { fullscreen_ = on; }
  // Set by a window while it is open: carries out setFullscreen.
  static inline std::function<void(bool)> fullscreenHandler;

  static void reset();

 private:
  static inline bool fullscreen_ = false;
  static inline bool focusLost_ = false;
  static inline bool minimised_ = false;
  static inline std::optional<Place> place_;
};

}  // namespace fw
