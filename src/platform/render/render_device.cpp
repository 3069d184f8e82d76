#include "platform/render/render_device.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

namespace {

// One attribute of an element's start tag, as it stands in the text.
struct Attr {
  std::string name, value;
};

// Parses the attributes between `from` and the end of the start tag; answers the position of
// its '>' (npos when the tag does not end).
size_t parseAttrs(const std::string& s, size_t from, std::vector<Attr>& out) {
  size_t i = from;
  while (i < s.size()) {
    while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
    if (i >= s.size()) break;
    if (s[i] == '>') return i;
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>') return i + 1;
    size_t n = i;
    while (i < s.size() && !std::isspace((unsigned char)s[i]) && s[i] != '=' && s[i] != '>') ++i;
    Attr a{s.substr(n, i - n), {}};
    while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        size_t e = s.find(q, i);
        if (e == std::string::npos) return std::string::npos;
        a.value = s.substr(i, e - i);
        i = e + 1;
      }
    }
    if (a.name.empty()) return std::string::npos;
    out.push_back(std::move(a));
  }
  return std::string::npos;
}

// A length in user units ("64", "64px"); negative when it is not one (percentages, other units).
float userLength(const std::string& v) {
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  if (end == v.c_str() || !(f > 0)) return -1;
  std::string unit(end);
  return unit.empty() || unit == "px" ? f : -1;
}

}  // namespace

std::string svgSizedTo(const std::string& svg, int w, int h) {
  size_t at = 0;
  for (;;) {
    at = svg.find("<svg", at);
    if (at == std::string::npos) return svg;
    char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
    if (std::isspace((unsigned char)next) || next == '>' || next == '/') break;
    at += 4;
  }
  std::vector<Attr> attrs;
  size_t end = parseAttrs(svg, at + 4, attrs);
  if (end == std::string::npos) return svg;
  if (svg[end] == '>' && end > 0 && svg[end - 1] == '/') --end;
  std::string viewBox;
  float ow = -1, oh = -1;
  for (const Attr& a : attrs) {
    if (a.name == "viewBox") viewBox = a.value;
    else if (a.name == "width") ow = userLength(a.value);
    else if (a.name == "height") oh = userLength(a.value);
  }
  if (viewBox.empty()) {
    if (ow <= 0 || oh <= 0) return svg;
    viewBox = "0 0 " + std::to_string(ow) + " " + std::to_string(oh);
  }
  std::string tag = "<svg";
  for (const Attr& a : attrs) {
    if (a.name == "width" || a.name == "height" || a.name == "viewBox" || a.name == "preserveAspectRatio") continue;
    char q = a.value.find('"') == std::string::npos ? '"' : '\'';
    tag += " " + a.name + "=" + q + a.value + q;
  }
  tag += " width=\"" + std::to_string(std::max(1, w)) + "\" height=\"" + std::to_string(std::max(1, h)) +
         "\" viewBox=\"" + viewBox + "\" preserveAspectRatio=\"none\"";
  return svg.substr(0, at) + tag + svg.substr(end);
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
// Every pixel of an ARGB8888 surface fully opaque.
bool opaquePixels(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) return false;
  }
  return true;
}

// Textures made from surfaces in the renderer's own format blit without conversion. `opaque`
// tells whether the picture has no transparent pixel (it is then copied, not blended).
SDL_Texture* toTexture(SDL_Renderer* r, SDL_Surface* s, bool& opaque) {
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
    opaque = opaquePixels(s);
    return SDL_CreateTextureFromSurface(r, s);
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  opaque = false;
  if (!c) return SDL_CreateTextureFromSurface(r, s);
  opaque = opaquePixels(c);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, c);
  SDL_FreeSurface(c);
  return t;
}

}  // namespace

static SDL_Surface* rasterise(const std::string& full, int w, int h) {
  bool svg = full.size() > 4 && full.compare(full.size() - 4, 4, ".svg") == 0;
  if (!svg) return IMG_Load(full.c_str());
  std::ifstream in(full, std::ios::binary);
  if (!in) return nullptr;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text = svgSizedTo(text, w, h);
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

SDL_Texture* RenderDevice::prepare(const Entry& e) {
  SDL_Texture* t = e.tex;
  if (!t) return t;
  SDL_SetTextureBlendMode(t, e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return t;
}

void setModulation(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, colorByte(c.r), colorByte(c.g), colorByte(c.b));
  Uint8 a = colorByte(c.a);
  SDL_SetTextureAlphaMod(t, a);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (a < 255 && SDL_GetTextureBlendMode(t, &mode) == 0 && mode == SDL_BLENDMODE_NONE)
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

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
    return prepare(it->second);
  }
  Entry e;
  std::string full = Resources::path(path);
  SDL_Surface* s = rasterise(full, w, h);
  if (s) {
    e.tex = toTexture(r_, s, e.opaque);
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
  return prepare(e);
}

SDL_Texture* RenderDevice::imageTexture(const std::shared_ptr<const Image>& img) {
  if (!img || img->empty()) return nullptr;
  auto it = images_.find(img.get());
  if (it != images_.end()) {
    if (it->second.first.lock() == img) {
      touch(it->second.second);
      return prepare(it->second.second);
    }
    if (it->second.second.tex) SDL_DestroyTexture(it->second.second.tex);
    bytes_ -= it->second.second.bytes;
    images_.erase(it);
  }
  Entry e;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img->bytes().data()), img->width(),
                                                      img->height(), 32, img->width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    e.tex = toTexture(r_, s, e.opaque);
    SDL_FreeSurface(s);
  }
  e.w = img->width();
  e.h = img->height();
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  images_[img.get()] = {img, e};
  return prepare(e);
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
    return prepare(it->second);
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
  e.opaque = opaquePixels(s);
  e.w = w;
  e.h = n;
  e.bytes = size_t(w) * n * 4;
  bytes_ += e.bytes;
  touch(e);
  SDL_FreeSurface(s);
  procedural_[key] = e;
  return prepare(e);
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
    return {prepare(it->second), it->second.w, it->second.h};
  }
  Entry e;
  if (TTF_Font* f = font(px, bold)) {
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255}, std::max(0, wrapPx));
    if (surf) {
      e.tex = toTexture(r_, surf, e.opaque);
      e.w = surf->w;
      e.h = surf->h;
      SDL_FreeSurface(surf);
    }
  }
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  texts_[key] = e;
  return {prepare(e), e.w, e.h};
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
