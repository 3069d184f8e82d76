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

// Bilinear sample of an ARGB row-major buffer at (x, y) in pixel centres, clamped to its edges.
Uint32 sample(const std::vector<Uint32>& px, int w, int h, float x, float y) {
  x = std::clamp(x - 0.5f, 0.0f, float(w - 1));
  y = std::clamp(y - 0.5f, 0.0f, float(h - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  float fx = x - x0, fy = y - y0;
  Uint32 a = px[size_t(y0) * w + x0], b = px[size_t(y0) * w + x1];
  Uint32 c = px[size_t(y1) * w + x0], d = px[size_t(y1) * w + x1];
  Uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    auto ch = [shift](Uint32 v) { return float((v >> shift) & 0xff); };
    float top = ch(a) + (ch(b) - ch(a)) * fx, bottom = ch(c) + (ch(d) - ch(c)) * fx;
    out |= Uint32(std::lround(top + (bottom - top) * fy)) << shift;
  }
  return out;
}

}  // namespace

void drawLens(RenderDevice& d, float cx, float cy, float radiusPx, float strength) {
  if (std::fabs(strength) < 0.005f || radiusPx < 2) return;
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
  std::vector<Uint32> bent(under.size());
  float lcx = cx - rect.x, lcy = cy - rect.y;
  for (int j = 0; j < rect.h; ++j)
    for (int i = 0; i < rect.w; ++i) {
      float dx = i + 0.5f - lcx, dy = j + 0.5f - lcy;
      float f = lensScale(std::sqrt(dx * dx + dy * dy) / radiusPx, strength);
      size_t k = size_t(j) * rect.w + i;
      bent[k] = f == 1 ? under[k] : sample(under, rect.w, rect.h, lcx + dx * f, lcy + dy * f);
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
