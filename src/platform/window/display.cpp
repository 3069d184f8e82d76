/*
 * Changes and resets the shared window state, passing fullscreen requests to the handler, if set.
 */
#include "platform/window/display.h"

namespace fw {

void Display::setFullscreen(bool on) {
  fullscreen_ = on;
  if (fullscreenHandler) fullscreenHandler(on);
}

void Display::reset() {
  fullscreen_ = focusLost_ = minimised_ = false;
  place_.reset();
  fullscreenHandler = nullptr;
}

}  // namespace fw
