#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/render/camera.h"
#include "platform/render/distortion.h"
#include "platform/render/draw_context.h"
#include "platform/render/drawable.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

namespace fw {

namespace {

DebugShapeSource gDebugSource = nullptr;
std::function<void(Image&&)> gCapture;

struct Item {
  float z;
  int order;
  uint64_t seq;
  Drawable* d;
};

}  // namespace

int DrawContext::px(float worldSize) const { return int(std::lround(std::fabs(worldSize) * view_.ppu)); }

void DrawContext::setMods(SDL_Texture* t, Color c) { setModulation(t, c); }

void DrawContext::quad(SDL_Texture* tex, Vec2 pos, Vec2 sizeWorld, Vec2 pivot, float rotation, bool flipX,
                       bool flipY) {
  const View& v = view_;
  float wpx = std::fabs(sizeWorld.x) * v.ppu, hpx = std::fabs(sizeWorld.y) * v.ppu;
  if (wpx < 0.25f || hpx < 0.25f) return;
  if (sizeWorld.x < 0) flipX = !flipX;
  if (sizeWorld.y < 0) flipY = !flipY;
  if (flipX) pivot.x = 1 - pivot.x;
  if (flipY) pivot.y = 1 - pivot.y;
  SDL_FPoint p = v.toPx(pos);
  float reach = wpx + hpx;  // covers the rectangle whatever its pivot and turn
  if (p.x + reach < 0 || p.y + reach < 0 || p.x - reach > v.w || p.y - reach > v.h) return;
  // Within a pixel of the raster's own size: draw it 1:1 on whole pixels (no resampling).
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  bool exact = std::fabs(tw - wpx) < 1 && std::fabs(th - hpx) < 1;
  if (exact) {
    wpx = float(tw);
    hpx = float(th);
  }
  SDL_FPoint centre{pivot.x * wpx, (1 - pivot.y) * hpx};
  SDL_FRect dst{p.x - centre.x, p.y - centre.y, wpx, hpx};
  if (exact) {
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
  }
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (rotation == 0 && flip == 0) SDL_RenderCopyF(sdl(), tex, nullptr, &dst);
  else SDL_RenderCopyExF(sdl(), tex, nullptr, &dst, -rotation, &centre, SDL_RendererFlip(flip));
}

// Sprites and primitives with the Distortion shader bend what lies behind them (distortion.h).
void DrawContext::distortion(Vec2 pos, float radiusWorld, float strength) {
  SDL_FPoint c = view_.toPx(pos);
  drawLens(device_, c.x, c.y, radiusWorld * view_.ppu, strength);
}

namespace {

View viewOf(const Camera& cam, int w, int h) {
  Vec2 c = cam.transform().position().xy();
  float ortho = cam.orthographicSize > 1e-4f ? cam.orthographicSize : 1e-4f;
  return {c.x, c.y, h / (2 * ortho), float(w), float(h)};
}

void drawDebugShapes(RenderDevice& d, const Scene& scene) {
  if (!gDebugSource) return;
  Camera* cam = Camera::main(scene);
  if (!cam) return;
  std::vector<DebugLine> lines;
  gDebugSource(scene, lines);
  View v = viewOf(*cam, d.width(), d.height());
  SDL_SetRenderDrawBlendMode(d.sdl(), SDL_BLENDMODE_BLEND);
  for (auto& l : lines) {
    SDL_SetRenderDrawColor(d.sdl(), colorByte(l.color.r), colorByte(l.color.g), colorByte(l.color.b), colorByte(l.color.a));
    SDL_FPoint a = v.toPx(l.a), b = v.toPx(l.b);
    SDL_RenderDrawLineF(d.sdl(), a.x, a.y, b.x, b.y);
  }
}

}  // namespace

void setDebugShapeSource(DebugShapeSource source) { gDebugSource = source; }

void captureNextFrame(std::function<void(Image&&)> done) { gCapture = std::move(done); }
void cancelFrameCapture() { gCapture = nullptr; }
bool frameCaptureRequested() { return bool(gCapture); }

void drawCamera(RenderDevice& d, const Scene& scene, const Camera& cam) {
  SDL_Renderer* r = d.sdl();
  int w = d.width(), h = d.height();
  if (cam.clearBackground) {
    Color bg = cam.backgroundColor;
    SDL_SetRenderDrawColor(r, colorByte(bg.r), colorByte(bg.g), colorByte(bg.b), 255);
    SDL_RenderClear(r);
  }
  DrawList* list = scene.findService<DrawList>();
  if (!list) return;
  DrawContext ctx(d, viewOf(cam, w, h));
  std::vector<Item> items;
  items.reserve(list->items().size());
  for (Drawable* dr : list->items()) {
    if (!dr->isAlive()) continue;
    const GameObject& go = dr->gameObject();
    if (!cam.cullingMask.contains(go.layer()) || !go.activeInHierarchy()) continue;
    items.push_back({go.transform().position().z, dr->drawOrder(), dr->creationIndex(), dr});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.z != b.z) return a.z > b.z;  // further first
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (const Item& it : items) it.d->draw(ctx);
}

void drawScene(RenderDevice& d, const Scene& scene, const RenderOptions& opts) {
  SDL_Renderer* r = d.sdl();
  auto cams = Camera::allCameras(scene);
  if (cams.empty() || !cams.front()->clearBackground) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  for (Camera* c : cams) drawCamera(d, scene, *c);
  if (gCapture) {
    auto done = std::move(gCapture);
    gCapture = nullptr;
    done(d.readPixels());
  }
  if (opts.debugShapes) drawDebugShapes(d, scene);
  if (opts.ui) ui::drawCanvases(d, scene);
  d.endFrame();
}

Image renderSceneToImage(const Scene& scene, int width, int height, const RenderOptions& opts) {
  auto d = RenderDevice::offscreen(width, height);
  if (!d) return Image(width, height, {0, 0, 0, 255});
  drawScene(*d, scene, opts);
  return d->readPixels();
}

}  // namespace fw
