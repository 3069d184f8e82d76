#include "platform/render/distortion.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/draw_context.h"
#include "platform/render/render_device.h"
#include "platform/scene/type_info.h"

namespace fw {

FW_REGISTER(Distortion, Renderer) { t.field("radius", &Distortion::radius); }

float Distortion::worldRadius() const {
  Vec3 s = transform().lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void Distortion::draw(DrawContext& ctx) { ctx.distortion(transform().position().xy(), worldRadius(), strength()); }

float lensScale(float r, float strength) {
  if (r >= 1) return 1;
  // Held below 1 in size so the mapping never folds over itself (it stays monotonic in r).
  float k = 0.45f * std::clamp(strength, -1.5f, 1.5f);
  float q = 1 - r * r;
  return 1 - k * q * q;
}

namespace {

// Bilinear sample of an ARGB row-major buffer at (x, y) in pixel centres, clamped to its edges;
// weights in 1/256ths, so every target gets the same bytes.
Uint32 sample(const Uint32* px, int w, int h, float x, float y) {
  x = std::clamp(x - 0.5f, 0.0f, float(w - 1));
  y = std::clamp(y - 0.5f, 0.0f, float(h - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  Uint32 fx = Uint32((x - x0) * 256), fy = Uint32((y - y0) * 256);
  Uint32 a = px[size_t(y0) * w + x0], b = px[size_t(y0) * w + x1];
  Uint32 c = px[size_t(y1) * w + x0], d = px[size_t(y1) * w + x1];
  // Two channels at a time in spare bits: 0x00ff00ff and 0xff00ff00 halves.
  auto lerp = [](Uint32 p, Uint32 q, Uint32 t) {
    Uint32 rb = ((p & 0x00ff00ffu) * (256 - t) + (q & 0x00ff00ffu) * t) >> 8;
    Uint32 ag = (((p >> 8) & 0x00ff00ffu) * (256 - t) + ((q >> 8) & 0x00ff00ffu) * t) >> 8;
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
  };
  return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

}  // namespace

void drawLens(RenderDevice& d, float cx, float cy, float radiusPx, float strength) {
  if (std::fabs(strength) < 0.005f || radiusPx < 2 || d.collecting()) return;
  SDL_Renderer* r = d.sdl();
  int w = d.width(), h = d.height();
  int x0 = std::max(0, int(std::floor(cx - radiusPx))), x1 = std::min(w, int(std::ceil(cx + radiusPx)));
  int y0 = std::max(0, int(std::floor(cy - radiusPx))), y1 = std::min(h, int(std::ceil(cy + radiusPx)));
  if (x1 - x0 < 2 || y1 - y0 < 2) return;
  SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};

  // What is under the lens now: reading flushes everything queued before it. The same path
  // serves the window and off-screen targets, so screenshots show what the player sees.
  std::vector<Uint32> under(size_t(rect.w) * rect.h);
  if (SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, under.data(), rect.w * 4) != 0) return;
  std::vector<Uint32> bent(under);
  float lcx = cx - rect.x, lcy = cy - rect.y;
  float invR2 = 1 / (radiusPx * radiusPx);
  float k = 0.45f * std::clamp(strength, -1.5f, 1.5f);  // as lensScale, without a root per pixel
  for (int j = 0; j < rect.h; ++j) {
    float dy = j + 0.5f - lcy;
    float rest = 1 - dy * dy * invR2;  // 1 - r² at dx = 0
    if (rest <= 0) continue;
    // Only the run of the row inside the disc moves.
    float half = radiusPx * std::sqrt(rest);
    int i0 = std::max(0, int(std::floor(lcx - half))), i1 = std::min(rect.w, int(std::ceil(lcx + half)));
    Uint32* row = bent.data() + size_t(j) * rect.w;
    for (int i = i0; i < i1; ++i) {
      float dx = i + 0.5f - lcx;
      float q = rest - dx * dx * invR2;
      if (q <= 0) continue;
      float f = 1 - k * q * q;
      row[i] = sample(under.data(), rect.w, rect.h, lcx + dx * f, lcy + dy * f);
    }
  }
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, rect.w, rect.h);
  if (!tex) return;
  SDL_UpdateTexture(tex, nullptr, bent.data(), rect.w * 4);
  // The copy replaces the region pixel for pixel (targets may read back with any alpha).
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(r, tex, nullptr, &rect);
  SDL_DestroyTexture(tex);
}

}  // namespace fw
