#include "platform/render/render_device.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/resources.h"

namespace fw {

void ensureRenderLibraries() {
  static bool done = [] {
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) Log::error(std::string("text: ") + TTF_GetError());
    return true;
  }();
  (void)done;
}

const std::string& uiFontPath(bool bold) {
  static const std::string regular = [] {
    for (std::string p : {Resources::path("fonts/DejaVuSans.ttf"), std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
      if (std::filesystem::exists(p)) return p;
    return std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  }();
  static const std::string boldPath = [] {
    for (std::string p : {Resources::path("fonts/DejaVuSans-Bold.ttf"), std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")})
      if (std::filesystem::exists(p)) return p;
    return regular;
  }();
  return bold ? boldPath : regular;
}

int quantizeRasterSize(int px) {
  px = std::clamp(px, 1, 4096);
  if (px <= 64) return px;
  int step = 4;
  while (step * 16 < px) step *= 2;
  return std::min(4096, (px + step - 1) / step * step);
}

std::unique_ptr<RenderDevice> RenderDevice::offscreen(int w, int h) {
  ensureRenderLibraries();
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  // The software renderer's own texture format, so blits need no conversion.
  d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!d->surface_) return nullptr;
  d->r_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->r_) return nullptr;
  d->ownsRenderer_ = true;
  return d;
}

std::unique_ptr<RenderDevice> RenderDevice::forRenderer(SDL_Renderer* r) {
  ensureRenderLibraries();
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->r_ = r;
  return d;
}

RenderDevice::~RenderDevice() {
  clearCaches();
  if (ownsRenderer_ && r_) SDL_DestroyRenderer(r_);
  if (surface_) SDL_FreeSurface(surface_);
}

int RenderDevice::width() const {
  if (surface_) return surface_->w;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  return w;
}

int RenderDevice::height() const {
  if (surface_) return surface_->h;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  return h;
}

void RenderDevice::resize(int w, int h) {
  if (!surface_ || (surface_->w == w && surface_->h == h)) return;
  clearCaches();  // textures belong to the renderer being replaced
  SDL_DestroyRenderer(r_);
  SDL_FreeSurface(surface_);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  r_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
}

Image RenderDevice::readPixels() const {
  int w = width(), h = height();
  Image img(w, h);
  if (w <= 0 || h <= 0) return img;
  if (surface_) {
    SDL_ConvertPixels(w, h, surface_->format->format, surface_->pixels, surface_->pitch, SDL_PIXELFORMAT_RGBA32,
                      img.bytes().data(), w * 4);
  } else {
    SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, img.bytes().data(), w * 4);
  }
  // The frame is opaque: what shows on screen has no transparency.
  for (size_t i = 3; i < img.bytes().size(); i += 4) img.bytes()[i] = 255;
  return img;
}

void RenderDevice::clearCaches() {
  auto drop = [](auto& m, auto entryOf) {
    for (auto& kv : m)
      if (SDL_Texture* t = entryOf(kv.second).tex) SDL_DestroyTexture(t);
    m.clear();
  };
  drop(files_, [](Entry& e) -> Entry& { return e; });
  drop(procedural_, [](Entry& e) -> Entry& { return e; });
  drop(texts_, [](Entry& e) -> Entry& { return e; });
  drop(images_, [](auto& p) -> Entry& { return p.second; });
  lastSize_.clear();
  bytes_ = 0;
}

namespace {
// Textures made from surfaces in the renderer's own format blit without conversion.
SDL_Texture* toTexture(SDL_Renderer* r, SDL_Surface* s) {
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(r, s);
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!c) return SDL_CreateTextureFromSurface(r, s);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, c);
  SDL_FreeSurface(c);
  return t;
}

SDL_Texture* prepare(SDL_Texture* t) {
  if (!t) return t;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return t;
}

}  // namespace

std::pair<int, int> RenderDevice::rasterSize(int w, int h, const void* owner) {
  w = std::clamp(w, 1, 4096);
  h = std::clamp(h, 1, 4096);
  if (!owner) return {w, h};
  if (lastSize_.size() > 50000) lastSize_.clear();
  auto [it, fresh] = lastSize_.try_emplace(owner, w, h);
  bool steady = fresh || it->second == std::make_pair(w, h);
  it->second = {w, h};
  if (steady) return {w, h};
  return {quantizeRasterSize(w), quantizeRasterSize(h)};
}

SDL_Texture* RenderDevice::fileTexture(const std::string& path, int wantW, int wantH, const void* owner) {
  auto [w, h] = rasterSize(wantW, wantH, owner);
  auto key = std::make_tuple(path, w, h);
  auto it = files_.find(key);
  if (it != files_.end()) {
    touch(it->second);
    return prepare(it->second.tex);
  }
  Entry e;
  std::string full = Resources::path(path);
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  SDL_Surface* s = nullptr;
  if (rw) {
    bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    s = svg ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (s) {
    e.tex = toTexture(r_, s);
    e.w = s->w;
    e.h = s->h;
    SDL_FreeSurface(s);
  } else {
    static std::map<std::string, bool> reported;
    if (!reported[path]) {
      reported[path] = true;
      Log::error(full + ": cannot read the sprite");
    }
  }
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  files_[key] = e;
  return prepare(e.tex);
}

SDL_Texture* RenderDevice::imageTexture(const std::shared_ptr<const Image>& img) {
  if (!img || img->empty()) return nullptr;
  auto it = images_.find(img.get());
  if (it != images_.end()) {
    if (it->second.first.lock() == img) {
      touch(it->second.second);
      return prepare(it->second.second.tex);
    }
    if (it->second.second.tex) SDL_DestroyTexture(it->second.second.tex);
    bytes_ -= it->second.second.bytes;
    images_.erase(it);
  }
  Entry e;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img->bytes().data()), img->width(),
                                                      img->height(), 32, img->width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    e.tex = toTexture(r_, s);
    SDL_FreeSurface(s);
  }
  e.w = img->width();
  e.h = img->height();
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  images_[img.get()] = {img, e};
  return prepare(e.tex);
}

SDL_Texture* RenderDevice::procedural(Procedural kind, int wantW, int wantH, const void* owner) {
  int w = 4, n = 4;
  if (kind != Procedural::White) {
    auto sz = rasterSize(std::min(wantW, 2048), std::min(wantH, 2048), owner);
    w = sz.first;
    n = sz.second;
  }
  auto key = std::make_tuple(kind, w, n);
  auto it = procedural_.find(key);
  if (it != procedural_.end()) {
    touch(it->second);
    return prepare(it->second.tex);
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, n, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<uint8_t*>(s->pixels);
  const float edge = 2.0f / std::max(1, std::min(w, n));  // about one pixel, in -1..1 units
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / n * 2 - 1;  // -1..1, v down
      float d = std::sqrt(u * u + v * v);
      float bright = 1, alpha = 1;
      switch (kind) {
        case Procedural::White: break;
        case Procedural::Glow: {
          float f = std::max(0.0f, 1 - d);
          alpha = f * f;
          break;
        }
        case Procedural::Sphere: {
          // Lit from the upper left; the rim anti-aliased over about one pixel.
          alpha = std::clamp((1 - d) / edge + 0.5f, 0.0f, 1.0f);
          float nz = std::sqrt(std::max(0.0f, 1 - d * d));
          float lit = (-0.45f * u - 0.55f * v + 0.7f * nz);
          bright = std::clamp(0.35f + 0.75f * lit, 0.2f, 1.0f);
          break;
        }
        case Procedural::Cylinder: {
          float nz = std::sqrt(std::max(0.0f, 1 - u * u));
          bright = std::clamp(0.35f + 0.75f * (0.7f * nz - 0.45f * u), 0.2f, 1.0f);
          break;
        }
        case Procedural::Ring: {
          float r = std::fabs(d - 0.8f) / 0.18f;
          alpha = std::max(0.0f, 1 - r * r);
          break;
        }
      }
      uint32_t a = uint32_t(std::lround(alpha * 255)), b = uint32_t(std::lround(bright * 255));
      *reinterpret_cast<uint32_t*>(px + size_t(y) * s->pitch + size_t(x) * 4) = (a << 24) | (b << 16) | (b << 8) | b;
    }
  Entry e;
  e.tex = SDL_CreateTextureFromSurface(r_, s);
  e.w = w;
  e.h = n;
  e.bytes = size_t(w) * n * 4;
  bytes_ += e.bytes;
  touch(e);
  SDL_FreeSurface(s);
  procedural_[key] = e;
  return prepare(e.tex);
}

namespace {
TTF_Font* font(int px, bool bold) {
  static std::map<std::pair<int, bool>, TTF_Font*> fonts;
  px = std::clamp(px, 1, 512);
  auto key = std::make_pair(px, bold);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(uiFontPath(bold).c_str(), px);
  if (!f) {
    static bool reported = false;
    if (!reported) Log::error(uiFontPath(bold) + ": cannot open the font: " + TTF_GetError());
    reported = true;
  }
  fonts[key] = f;
  return f;
}
}  // namespace

RenderDevice::TextTexture RenderDevice::text(const std::string& s, int px, bool bold, int wrapPx, int align) {
  if (s.empty() || px <= 0) return {};
  auto key = std::make_tuple(s, px, bold, wrapPx, align);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    touch(it->second);
    return {prepare(it->second.tex), it->second.w, it->second.h};
  }
  Entry e;
  if (TTF_Font* f = font(px, bold)) {
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255}, std::max(0, wrapPx));
    if (surf) {
      e.tex = toTexture(r_, surf);
      e.w = surf->w;
      e.h = surf->h;
      SDL_FreeSurface(surf);
    }
  }
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  texts_[key] = e;
  return {prepare(e.tex), e.w, e.h};
}

void RenderDevice::endFrame() {
  ++frame_;
  constexpr size_t kBudget = 192u << 20;
  if (bytes_ <= kBudget && texts_.size() < 4000) return;
  // Drop what was not drawn in the last few frames.
  auto sweep = [&](auto& m, auto entryOf) {
    for (auto it = m.begin(); it != m.end();) {
      Entry& e = entryOf(it->second);
      if (e.lastUse + 2 < frame_) {
        if (e.tex) SDL_DestroyTexture(e.tex);
        bytes_ -= e.bytes;
        it = m.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(files_, [](Entry& e) -> Entry& { return e; });
  sweep(texts_, [](Entry& e) -> Entry& { return e; });
  sweep(images_, [](auto& p) -> Entry& { return p.second; });
  sweep(procedural_, [](Entry& e) -> Entry& { return e; });
}

}  // namespace fw
