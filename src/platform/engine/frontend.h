#pragma once
// The window side of the frame loop. Headless runs use a frontend that draws nothing (or draws
// off-screen when a screenshot is wanted).
#include <memory>
#include <string>

namespace fw {

class Scene;

struct FrontendOptions {
  bool headless = false;
  int width = 1280;
  int height = 720;
  bool offscreen = false;  // headless but rendering (screenshots)
  bool everyFrame = false; // off-screen: draw every frame, not only those written out (frame benchmarks)
  bool sizeGiven = false;  // --size: the window takes this size, not the one it had last time
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Reads window and device events into Input. False when the player closed the window.
  virtual bool pumpEvents() { return true; }
  virtual void render(Scene*) {}
  // Readies what `next` (loaded, not shown yet) will draw, a little each frame it waits.
  virtual void warmUp(const Scene& /*next*/) {}
  // Shows the frame and waits for the next 1/60 s slot (window only).
  virtual void present() {}
  // Writes the last rendered frame as PNG.
  virtual bool screenshot(const std::string& /*path*/) { return false; }
};

// Window (or off-screen) frontend when available, else one that draws nothing.
std::unique_ptr<Frontend> createFrontend(const FrontendOptions& opts);

}  // namespace fw
