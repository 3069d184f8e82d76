/*
 * Draws a scene's cameras, debug lines and UI onto a render device. drawScene() runs the frame:
 * drawCamera() sorts what a camera sees and lets the drawables draw through a DrawContext, which
 * maps world units to pixels and handles clipping, flips and the delayed clear. A frame may run
 * twice, first as a probe that notes its steps on the device, then for real unless the probe finds
 * the last frame repeated. So drawing steps have to be noted as well as drawn. The pending capture
 * and the debug source are file-wide state.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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
bool gCaptureWithUi = false;

void answerCapture(RenderDevice& d) {
  // Taken out and cleared before the call, so a capture requested from inside the callback is not
  // wiped afterwards.
  auto done = std::move(gCapture);
  gCapture = nullptr;
  done(d.readPixels());
}

struct Item {
  float z;
  int order;
  uint64_t seq;
  Drawable* d;
};

}  // namespace

int DrawContext::px(float worldSize) const { return int(std::lround(std::fabs(worldSize) * view_.ppu)); }

void DrawContext::setMods(SDL_Texture* t, Color c) { setModulation(t, c); }

// The pending flag drops first, so the clear happens once per request. It is noted before the
// probing test, because a probe has to record the clear without touching the target.
void DrawContext::flushClear() const {
  if (!clearPending_) return;
  clearPending_ = false;
  const Uint8 k[4] = {7, colorByte(clearColor_.r), colorByte(clearColor_.g), colorByte(clearColor_.b)};
  device_.note(k, sizeof k);
  if (device_.probing()) return;
  SDL_Renderer* r = device_.sdl();
  SDL_SetRenderDrawColor(r, colorByte(clearColor_.r), colorByte(clearColor_.g), colorByte(clearColor_.b), 255);
  SDL_RenderClear(r);
}

// Resolves size, flips, pivot and place in pixels, then takes one of three routes: triangles for a
// turned clip, a plain fill for an unturned picture of one colour, or a texture copy. The pending
// clear is settled before any of them draws.
void DrawContext::quad(SDL_Texture* tex, Vec2 pos, Vec2 sizeWorld, Vec2 pivot, float rotation, bool flipX,
                       bool flipY) {
  const View& v = view_;
  float wpx = std::fabs(sizeWorld.x) * v.ppu, hpx = std::fabs(sizeWorld.y) * v.ppu;
  if (wpx < 0.25f || hpx < 0.25f) return;
  if (sizeWorld.x < 0) flipX = !flipX;
  if (sizeWorld.y < 0) flipY = !flipY;
  // Mirroring the picture mirrors its pivot, so the same spot of the picture stays on pos: a
  // pivot.x of 0.2 becomes 0.8.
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
  // Pivots count up from the bottom, texture rows down from the top: a bottom-middle pivot (0.5,
  // 0) on 64x32 pixels gives (32, 32).
  SDL_FPoint centre{pivot.x * wpx, (1 - pivot.y) * hpx};
  SDL_FRect dst{p.x - centre.x, p.y - centre.y, wpx, hpx};
  if (exact) {
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
  }
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (clearPending_) {
    // A 1:1 copy (no blending) over the whole target leaves nothing of the clear to see.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Color flat;
    // The clear may be dropped when none of it could show, which a turn, a clip, blending or an
    // edge short of the target would allow. One-colour textures may take the fill route below, so
    // they flush it.
    bool covers = exact && rotation == 0 && !clipped_ && SDL_GetTextureBlendMode(tex, &mode) == 0 &&
                  mode == SDL_BLENDMODE_NONE && !device_.uniformColor(tex, flat) && dst.x <= 0 && dst.y <= 0 &&
                  dst.x + dst.w >= v.w && dst.y + dst.h >= v.h;
    if (covers) {
      clearPending_ = false;
      device_.note("cover", 5);
    } else {
      flushClear();
    }
  }
  if (clipped_ && !clipIsRect_) {
    // The rectangle's corners on the screen, turned about its pivot like SDL_RenderCopyEx does.
    float a = -rotation * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
    const SDL_FPoint local[4] = {{0, 0}, {wpx, 0}, {wpx, hpx}, {0, hpx}};
    SDL_FPoint corners[4];
    for (int i = 0; i < 4; ++i) {
      // Rotation is counter-clockwise but y points down, hence the negated angle: at 90 degrees a
      // corner 10 right of the pivot ends 10 above it.
      float x = local[i].x - centre.x, y = local[i].y - centre.y;
      corners[i] = {dst.x + centre.x + x * ca - y * sa, dst.y + centre.y + x * sa + y * ca};
    }
    clippedQuad(tex, corners, flipX, flipY);
    return;
  }
  // A picture of one colour unturned: the same as a filled rectangle (and kept small, so not
  // to be stretched).
  Color flat;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  int askedW = 0, askedH = 0;
  if (rotation == 0 && !clipped_ && device_.uniformColor(tex, flat, &askedW, &askedH) && SDL_GetTextureBlendMode(tex, &mode) == 0 &&
      (mode == SDL_BLENDMODE_NONE || mode == SDL_BLENDMODE_BLEND)) {
    Uint8 r = 255, g = 255, b = 255, a = 255;
    // fillRect() gets just a rectangle and a colour, so the texture's modulation is multiplied in:
    // 0.5 with a modulation of 128 gives about 0.25.
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    // On exactly the pixels a blit of its raster (at the size asked) would cover: 1:1 on whole
    // pixels within a pixel of that size, else scaled, the renderer cutting place and size each
    // to whole pixels.
    SDL_FRect on;
    if (std::fabs(float(askedW) - wpx) < 1 && std::fabs(float(askedH) - hpx) < 1) {
      const float aw = float(askedW), ah = float(askedH);
      on = {std::round(p.x - pivot.x * aw), std::round(p.y - (1 - pivot.y) * ah), aw, ah};
    } else {
      on = {std::trunc(dst.x), std::trunc(dst.y), std::trunc(dst.w), std::trunc(dst.h)};
    }
    if (on.w < 1 || on.h < 1) return;
    device_.fillRect(on, {flat.r * r / 255, flat.g * g / 255, flat.b * b / 255, flat.a * a / 255});
    return;
  }
  SDL_Texture* drawn = device_.unmodulated(tex);
  if (!device_.noteCopy(drawn, nullptr, dst, -rotation, centre, flip, clipped_ ? &clipRect_ : nullptr)) return;
  if (!clipped_ && rotation == 0 && flip == 0 && device_.copySplit(drawn, dst)) return;
  if (clipped_) SDL_RenderSetClipRect(sdl(), &clipRect_);
  copyCropped(sdl(), int(v.w), int(v.h), drawn, nullptr, dst, -rotation, centre, SDL_RendererFlip(flip));
  // The clip rectangle is renderer state; left in place it would cut later drawing too.
  if (clipped_) SDL_RenderSetClipRect(sdl(), nullptr);
}

// Stores the clip in one fixed winding and finds out whether it is an upright rectangle, which SDL
// can clip itself; other shapes go through clippedQuad(). On false, clipped_ keeps its old value,
// so the caller has to skip its drawing.
bool DrawContext::setClip(const SDL_FPoint px[4]) {
  float area2 = 0;
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint &p = px[i], &q = px[(i + 1) % 4];
    area2 += p.x * q.y - q.x * p.y;
  }
  if (std::fabs(area2) < 0.5f) return false;
  // Screen y points down, so counter-clockwise on the screen is a negative area here.
  for (int i = 0; i < 4; ++i) clip_[i] = area2 < 0 ? px[i] : px[3 - i];
  bool axisAligned = true;
  for (int i = 0; i < 4 && axisAligned; ++i) {
    const SDL_FPoint &p = clip_[i], &q = clip_[(i + 1) % 4];
    axisAligned = std::fabs(p.x - q.x) < 0.01f || std::fabs(p.y - q.y) < 0.01f;
  }
  clipIsRect_ = axisAligned;
  if (axisAligned) {
    float x0 = clip_[0].x, x1 = x0, y0 = clip_[0].y, y1 = y0;
    for (const SDL_FPoint& p : clip_) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // Both edges are rounded and the size is their difference, so clips that share an edge meet
    // without a gap: 10.4 to 50.6 becomes x 10, width 41.
    int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
    clipRect_ = {ix0, iy0, int(std::lround(x1)) - ix0, int(std::lround(y1)) - iy0};
    // SDL reads an empty clip rectangle as no clip at all.
    if (clipRect_.w <= 0 || clipRect_.h <= 0) return false;
  }
  clipped_ = true;
  return true;
}

// Cuts the quad by the clip's four edges in turn, carrying texture coordinates along, and draws
// what is left as triangles. Corners must come as the picture's top-left, top-right, bottom-right,
// bottom-left, since u and v are given out by index.
void DrawContext::clippedQuad(SDL_Texture* tex, const SDL_FPoint corners[4], bool flipX, bool flipY) {
  struct P {
    float x, y, u, v;
  };
  std::vector<P> poly, next;
  for (int i = 0; i < 4; ++i) {
    float u = (i == 1 || i == 2) ? 1.0f : 0.0f, v = (i >= 2) ? 1.0f : 0.0f;
    poly.push_back({corners[i].x, corners[i].y, flipX ? 1 - u : u, flipY ? 1 - v : v});
  }
  // Sutherland-Hodgman against each edge of the clip; inside is to the left of a
  // counter-clockwise edge on the screen (y down), where the cross product is negative.
  for (int e = 0; e < 4 && !poly.empty(); ++e) {
    const SDL_FPoint &a = clip_[e], &b = clip_[(e + 1) % 4];
    auto side = [&](const P& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const P &p = poly[i], &q = poly[(i + 1) % poly.size()];
      float sp = side(p), sq = side(q);
      if (sp <= 0) next.push_back(p);
      if ((sp <= 0) != (sq <= 0)) {
        // The crossing lies where the side value reaches zero: sp = 6 and sq = -2 give t = 0.75.
        // The two points lie on different sides, so the divisor is not zero.
        float t = sp / (sp - sq);
        next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)});
      }
    }
    poly.swap(next);
  }
  if (poly.size() < 3) return;
  // Geometry takes its colour from the vertices; the texture's own modulation is moved there.
  Uint8 r = 255, g = 255, b = 255, al = 255;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &al);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_Color col{r, g, b, al};
  std::vector<SDL_Vertex> verts;
  verts.reserve((poly.size() - 2) * 3);
  // A fan around the first point, valid because the cut polygon stays convex; five points give
  // three triangles.
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    for (const P* p : {&poly[0], &poly[i], &poly[i + 1]}) verts.push_back({{p->x, p->y}, col, {p->u, p->v}});
  if (device_.noteGeometry(tex, verts.data(), int(verts.size()), nullptr, 0))
    SDL_RenderGeometry(sdl(), tex, verts.data(), int(verts.size()), nullptr, 0);
  SDL_SetTextureColorMod(tex, r, g, b);
  SDL_SetTextureAlphaMod(tex, al);
}

// Sprites and primitives with the Distortion shader bend what lies behind them (distortion.h).
void DrawContext::distortion(Vec2 pos, float radiusWorld, float strength) {
  if (device_.collecting()) return;
  // The lens reads the target's pixels, so a held-back clear has to be on it first.
  flushClear();
  SDL_FPoint c = view_.toPx(pos);
  const float k[5] = {8, c.x, c.y, radiusWorld * view_.ppu, strength};
  device_.note(k, sizeof k);
  if (device_.probing()) return;
  drawLens(device_, c.x, c.y, radiusWorld * view_.ppu, strength);
}

namespace {

// The lower bound keeps zero or negative sizes from dividing by zero or turning the view over.
// Size 5 on a target 1080 high gives 108 pixels per unit.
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

void captureNextFrame(std::function<void(Image&&)> done, bool withUi) {
  // One request is held at a time; a new one replaces a request not yet answered.
  gCapture = std::move(done);
  gCaptureWithUi = withUi;
}
void cancelFrameCapture() { gCapture = nullptr; }
bool frameCaptureRequested() { return bool(gCapture); }

void drawCamera(RenderDevice& d, const Scene& scene, const Camera& cam) {
  int w = d.width(), h = d.height();
  DrawContext ctx(d, viewOf(cam, w, h));
  if (cam.clearBackground && !d.collecting()) ctx.clearBeforeDrawing(cam.backgroundColor);
  DrawList* list = scene.findService<DrawList>();
  if (!list) {
    ctx.flushClear();
    return;
  }
  std::vector<Item> items;
  items.reserve(list->items().size());
  for (Drawable* dr : list->items()) {
    if (!dr->isAlive()) continue;
    const GameObject& go = dr->gameObject();
    if (!cam.cullingMask.contains(go.layer()) || (!go.activeInHierarchy() && !d.collectingHidden())) continue;
    items.push_back({go.transform().position().z, dr->drawOrder(), dr->creationIndex(), dr});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.z != b.z) return a.z > b.z;  // further first
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (const Item& it : items) it.d->draw(ctx);
  // If no drawable has settled the clear by now, the background still has to appear.
  ctx.flushClear();
}

void drawScene(RenderDevice& d, const Scene& scene, const RenderOptions& opts) {
  SDL_Renderer* r = d.sdl();
  d.showing(scene);
  auto cams = Camera::allCameras(scene);
  // One lambda serves the probe and the real drawing, since both passes must take the same steps.
  auto draw = [&] {
    // If the first camera does not clear, old pixels would show through, so the target is made
    // black.
    if (cams.empty() || !cams.front()->clearBackground) {
      d.note("black", 5);
      if (!d.probing()) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
      }
    }
    for (Camera* c : cams) drawCamera(d, scene, *c);
    // A capture without UI is answered before the debug lines and canvases; the later call serves
    // one still waiting.
    if (gCapture && !gCaptureWithUi) answerCapture(d);
    if (opts.debugShapes) drawDebugShapes(d, scene);
    if (opts.ui) ui::drawCanvases(d, scene);
    if (gCapture) answerCapture(d);
  };
  // Nothing may read the frame half drawn, nor draw over it uncounted.
  const bool mayKeep = !gCapture && !opts.debugShapes;
  if (d.beginFrame(mayKeep)) {
    draw();
    if (d.endProbe()) {  // the same frame as the last: it is on the target already
      d.endFrame();
      return;
    }
  }
  draw();
  d.endDrawn(mayKeep);
  d.endFrame();
}

// Takes the same drawing path with no frame begun or ended and no black fill; drawCamera() and the
// lens check collecting() themselves.
void collectScene(RenderDevice& d, const Scene& scene) {
  for (Camera* c : Camera::allCameras(scene)) drawCamera(d, scene, *c);
  ui::drawCanvases(d, scene);
}

Image renderSceneToImage(const Scene& scene, int width, int height, const RenderOptions& opts) {
  auto d = RenderDevice::offscreen(width, height);
  if (!d) return Image(width, height, {0, 0, 0, 255});
  d->drawStandIns(false);
  drawScene(*d, scene, opts);
  return d->readPixels();
}

}  // namespace fw
