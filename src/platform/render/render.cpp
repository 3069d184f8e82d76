#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/render/camera.h"
#include "platform/render/distortion.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

namespace fw {

namespace {

DebugShapeSource gDebugSource = nullptr;

struct View {
  float cx, cy, ppu, w, h;
  SDL_FPoint toPx(Vec2 p) const { return {(p.x - cx) * ppu + w * 0.5f, h * 0.5f - (p.y - cy) * ppu}; }
};

struct Item {
  float z;
  int order;
  size_t seq;
  Component* c;
};

void setMods(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, colorByte(c.r), colorByte(c.g), colorByte(c.b));
  SDL_SetTextureAlphaMod(t, colorByte(c.a));
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Draws `tex` as a world rectangle of sizeWorld (signs flip) with its pivot at `pos`.
void drawQuad(SDL_Renderer* r, const View& v, SDL_Texture* tex, Vec2 pos, Vec2 sizeWorld, Vec2 pivot, float rotation,
              bool flipX, bool flipY) {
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
  if (rotation == 0 && flip == 0) SDL_RenderCopyF(r, tex, nullptr, &dst);
  else SDL_RenderCopyExF(r, tex, nullptr, &dst, -rotation, &centre, SDL_RendererFlip(flip));
}

int px(float worldSize, const View& v) { return int(std::lround(std::fabs(worldSize) * v.ppu)); }

// Sprites and primitives with the Distortion shader bend what lies behind them (distortion.h).
void drawDistortion(RenderDevice& d, const View& v, Vec2 pos, float radiusWorld, float strength) {
  SDL_FPoint c = v.toPx(pos);
  drawLens(d, c.x, c.y, radiusWorld * v.ppu, strength);
}

void drawSprite(RenderDevice& d, const View& v, const SpriteRenderer& sr) {
  const Transform& tr = sr.transform();
  Vec3 scale = tr.lossyScale();
  Vec2 size = sr.drawSize();
  Vec2 world{size.x * scale.x, size.y * scale.y};
  const Material& m = sr.material;
  Color col = mul(sr.color, m.color());
  if (sr.sprite && col.a > 0.002f) {
    SDL_Texture* tex = nullptr;
    if (sr.sprite.image()) tex = d.imageTexture(sr.sprite.image());
    else tex = d.fileTexture(sr.sprite.path(), px(world.x, v), px(world.y, v), &sr);
    if (tex) {
      setMods(tex, col);
      if (m.shader == Material::Shader::Additive) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
      drawQuad(d.sdl(), v, tex, tr.position().xy(), world, sr.sprite.pivot, tr.rotation(), sr.flipX, sr.flipY);
    }
  }
  if (m.shader == Material::Shader::Distortion)
    drawDistortion(d, v, tr.position().xy(), 0.5f * std::max(std::fabs(world.x), std::fabs(world.y)),
                   m.getFloat("_DistortionStrength"));
}

void drawPrimitive(RenderDevice& d, const View& v, const Primitive& p) {
  const Transform& tr = p.transform();
  Vec3 scale = tr.lossyScale();
  using P = RenderDevice::Procedural;
  P kind = p.shape == Primitive::Shape::Sphere ? P::Sphere : p.shape == Primitive::Shape::Cylinder ? P::Cylinder : P::White;
  float h = p.shape == Primitive::Shape::Cylinder ? 2.0f : 1.0f;
  Vec2 world{scale.x, h * scale.y};
  Color col = p.material.color();
  if (col.a > 0.002f) {
    SDL_Texture* tex = d.procedural(kind, px(world.x, v), px(world.y, v), &p);
    if (!tex) return;
    setMods(tex, col);
    drawQuad(d.sdl(), v, tex, tr.position().xy(), world, {0.5f, 0.5f}, tr.rotation(), false, false);
  }
  if (p.material.shader == Material::Shader::Distortion)
    drawDistortion(d, v, tr.position().xy(), 0.5f * std::max(std::fabs(world.x), std::fabs(world.y)),
                   p.material.getFloat("_DistortionStrength"));
}

void drawLight(RenderDevice& d, const View& v, const PointLight& l) {
  if (l.range <= 0 || l.intensity <= 0) return;
  SDL_Texture* tex = d.procedural(RenderDevice::Procedural::Glow, px(l.range * 2, v), px(l.range * 2, v), &l);
  if (!tex) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
  // Strength saturates gently: a strong light glows, but never washes out what it lights.
  float strength = 0.6f * (1.0f - std::exp(-l.intensity / 4.0f));
  setMods(tex, {l.color.r, l.color.g, l.color.b, strength * l.color.a});
  drawQuad(d.sdl(), v, tex, l.transform().position().xy(), {l.range * 2, l.range * 2}, {0.5f, 0.5f}, 0, false, false);
}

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

void drawCamera(RenderDevice& d, const Scene& scene, const Camera& cam) {
  SDL_Renderer* r = d.sdl();
  int w = d.width(), h = d.height();
  if (cam.clearBackground) {
    Color bg = cam.backgroundColor;
    SDL_SetRenderDrawColor(r, colorByte(bg.r), colorByte(bg.g), colorByte(bg.b), 255);
    SDL_RenderClear(r);
  }
  View v = viewOf(cam, w, h);
  std::vector<Item> items;
  const auto& all = scene.allComponents();
  items.reserve(all.size() / 2);
  for (size_t i = 0; i < all.size(); ++i) {
    Component* c = all[i];
    if (!c->isAlive() || !c->enabled()) continue;
    int order = 0;
    if (auto* rd = dynamic_cast<Renderer*>(c)) order = rd->sortingOrder;
    else if (!dynamic_cast<PointLight*>(c)) continue;
    const GameObject& go = c->gameObject();
    if (!cam.cullingMask.contains(go.layer()) || !go.activeInHierarchy()) continue;
    items.push_back({go.transform().position().z, order, i, c});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.z != b.z) return a.z > b.z;  // further first
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (const Item& it : items) {
    if (auto* sr = dynamic_cast<SpriteRenderer*>(it.c)) drawSprite(d, v, *sr);
    else if (auto* p = dynamic_cast<Primitive*>(it.c)) drawPrimitive(d, v, *p);
    else if (auto* l = dynamic_cast<PointLight*>(it.c)) drawLight(d, v, *l);
    else if (auto* dz = dynamic_cast<Distortion*>(it.c)) drawDistortion(d, v, dz->transform().position().xy(), dz->worldRadius(), dz->strength());
  }
}

void drawScene(RenderDevice& d, const Scene& scene, const RenderOptions& opts) {
  SDL_Renderer* r = d.sdl();
  auto cams = Camera::allCameras(scene);
  if (cams.empty() || !cams.front()->clearBackground) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  for (Camera* c : cams) drawCamera(d, scene, *c);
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
