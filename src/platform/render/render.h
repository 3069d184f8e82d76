#pragma once
// Drawing a whole scene: every enabled camera in depth order, then the UI canvases. The window,
// screenshots and tests all draw through this one path.
#include <functional>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/image.h"

namespace fw {

class Scene;

struct RenderOptions {
  bool ui = true;           // draw the canvases after the cameras
  bool debugShapes = false; // outline physics shapes on top (development builds, F3)
};

// Renders `scene` off-screen at width x height pixels and reads it back.
Image renderSceneToImage(const Scene& scene, int width, int height, const RenderOptions& opts = {});

// The picture the cameras draw (no UI, no debug shapes) in the next frame drawn, read from that
// frame itself: `done` runs while it is drawn. With `withUi` it is read once the canvases are
// drawn too (where captions belong to the picture). A later request replaces one not yet
// answered; nothing is drawn only for it, so a run that draws no frames never answers.
void captureNextFrame(std::function<void(Image&&)> done, bool withUi = false);
void cancelFrameCapture();
bool frameCaptureRequested();

// Draws physics shapes when a physics world is present; installed by the physics side of the
// engine (nothing is drawn while it is unset).
struct DebugLine {
  Vec2 a, b;
  Color color;
};
using DebugShapeSource = void (*)(const Scene& scene, std::vector<DebugLine>& out);
void setDebugShapeSource(DebugShapeSource source);

}  // namespace fw
