#include "platform/render/render_device.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

namespace {
#if defined(__GLIBC__)
// SDL's allocations handed out zeroed. The SVG rasteriser reads memory it never wrote when it
// cuts dashed strokes, so a dashed outline came out torn or filled differently from run to run
// (and from thread to thread); over zeroed memory it is the same picture every time. Blocks stay
// the C library's own, so those made before the switch are freed alike.
// Memory made ready (and zeroed, as every block here is) for the next big allocation on this
// thread, a texture's pixels: taken by the first request it fits.
thread_local void* tHandoff = nullptr;
thread_local size_t tHandoffBytes = 0;
void* handedOff(size_t n) {
  if (!tHandoff || n > tHandoffBytes || n < tHandoffBytes / 2) return nullptr;
  void* p = tHandoff;
  tHandoff = nullptr;
  return p;
}
void* zeroedMalloc(size_t n) {
  if (void* p = handedOff(n)) return p;
  return std::calloc(1, n ? n : 1);
}
void* zeroedCalloc(size_t n, size_t size) {
  if (size && n <= SIZE_MAX / size)
    if (void* p = handedOff(n * size)) return p;
  return std::calloc(n ? n : 1, size ? size : 1);
}
void* zeroedRealloc(void* p, size_t n) {
  const size_t had = p ? malloc_usable_size(p) : 0;
  void* q = std::realloc(p, n ? n : 1);
  if (q) {
    const size_t has = malloc_usable_size(q);
    if (has > had) std::memset(static_cast<char*>(q) + had, 0, has - had);
  }
  return q;
}
void zeroedFree(void* p) { std::free(p); }
#endif
}  // namespace

namespace {
constexpr size_t kPrefaultBytes = 1u << 20;  // smaller pictures are not worth it

// Hands `r`'s prepared memory to the next big allocation of this thread while `make` runs; what
// it did not take is freed.
template <class Make>
auto withTextureMemory(Raster& r, Make make) {
#if defined(__GLIBC__)
  tHandoff = r.textureMemory;
  tHandoffBytes = r.textureMemoryBytes;
#endif
  auto made = make();
#if defined(__GLIBC__)
  if (tHandoff) std::free(tHandoff);
  tHandoff = nullptr;
#else
  std::free(r.textureMemory);
#endif
  r.textureMemory = nullptr;
  return made;
}
}  // namespace

void prepareTextureMemory(Raster& r) {
#if defined(__GLIBC__)
  if (!r.surface || r.textureMemory) return;
  // What the software renderer asks for a texture of this size: rows of 4-byte pixels and a
  // little for alignment.
  const size_t bytes = size_t(r.surface->w) * size_t(r.surface->h) * 4 + 128;
  if (bytes < kPrefaultBytes) return;
  void* p = std::malloc(bytes);
  if (!p) return;
  // Zeroed here, which faults its pages in on this thread (the allocation hook hands it out as
  // it is, zeroed like all the others). Called through a volatile pointer: the compiler would
  // otherwise make malloc and memset one calloc, which leaves fresh pages untouched.
  static void* (*const volatile zeroFill)(void*, int, size_t) = std::memset;
  zeroFill(p, 0, bytes);
  r.textureMemory = p;
  r.textureMemoryBytes = bytes;
#else
  (void)r;
#endif
}

void freeRaster(Raster& r) {
  if (r.surface) SDL_FreeSurface(r.surface);
  r.surface = nullptr;
  std::free(r.textureMemory);
  r.textureMemory = nullptr;
}

void ensureRenderLibraries() {
  static bool done = [] {
#if defined(__GLIBC__)
    SDL_SetMemoryFunctions(zeroedMalloc, zeroedCalloc, zeroedRealloc, zeroedFree);
    // Pictures come and go in blocks of megabytes. The C library hands big blocks back to the
    // system when they are freed (or trims them off its heap), and the next picture's pages are
    // then faulted in afresh, several milliseconds for a screenful here. Blocks up to 32 MiB stay
    // on the heap instead and freed memory is kept, so a new texture reuses the last one's pages.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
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

namespace {
// The root element's attributes; false when there is no readable root.
bool rootAttrs(const std::string& svg, size_t& at, size_t& end, std::vector<Attr>& attrs) {
  at = 0;
  for (;;) {
    at = svg.find("<svg", at);
    if (at == std::string::npos) return false;
    char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
    if (std::isspace((unsigned char)next) || next == '>' || next == '/') break;
    at += 4;
  }
  end = parseAttrs(svg, at + 4, attrs);
  return end != std::string::npos;
}
}  // namespace

Vec2 svgNaturalSize(const std::string& svg) {
  size_t at = 0, end = 0;
  std::vector<Attr> attrs;
  if (!rootAttrs(svg, at, end, attrs)) return {};
  float w = -1, h = -1;
  std::string box;
  for (const Attr& a : attrs) {
    if (a.name == "width") w = userLength(a.value);
    else if (a.name == "height") h = userLength(a.value);
    else if (a.name == "viewBox") box = a.value;
  }
  // Whole pixels, rounded up as the SVG library rounds them.
  if (w > 0 && h > 0) return {std::ceil(w), std::ceil(h)};
  float x = 0, y = 0, bw = 0, bh = 0;
  for (char& c : box)
    if (c == ',') c = ' ';
  if (std::sscanf(box.c_str(), "%f %f %f %f", &x, &y, &bw, &bh) == 4 && bw > 0 && bh > 0) return {std::ceil(bw), std::ceil(bh)};
  return {};
}

std::string svgSizedTo(const std::string& svg, int w, int h) {
  size_t at = 0, end = 0;
  std::vector<Attr> attrs;
  if (!rootAttrs(svg, at, end, attrs)) return svg;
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
  d->software_ = true;
  return d;
}

std::unique_ptr<RenderDevice> RenderDevice::forRenderer(SDL_Renderer* r) {
  ensureRenderLibraries();
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->r_ = r;
  SDL_RendererInfo info{};
  d->software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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

namespace {
constexpr uint64_t kHashSeed = 1469598103934665603ull;
uintptr_t gNextTextureId = 0;
}  // namespace

bool RenderDevice::beginFrame(bool mayKeep) {
  hash_ = kHashSeed;
  probing_ = mayKeep && surface_ && !collecting_ && lastValid_ && steadyFrames_ >= 1;
  return probing_;
}

bool RenderDevice::endProbe() {
  probing_ = false;
  const bool same = hash_ == lastHash_;
  hash_ = kHashSeed;
  return same;
}

void RenderDevice::endDrawn(bool mayKeep) {
  if (!mayKeep || !surface_) {
    forgetLastFrame();
    return;
  }
  steadyFrames_ = lastValid_ && hash_ == lastHash_ ? steadyFrames_ + 1 : 0;
  lastHash_ = hash_;
  lastValid_ = true;
}

void RenderDevice::note(const void* data, size_t n) {
  // FNV-1a, a word at a time where it can.
  const auto* b = static_cast<const uint8_t*>(data);
  uint64_t h = hash_;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  hash_ = h;
}

void RenderDevice::noteTexture(SDL_Texture* t) {
  struct {
    uintptr_t id = 0;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    int mode = 0;
  } k;  // no padding: 8 + 4 + 4 bytes
  static_assert(sizeof k == 16);
  if (t) {
    // A texture made anew (at any address) or changed in place has no id yet: it gets a new one.
    void* id = SDL_GetTextureUserData(t);
    if (!id) {
      id = reinterpret_cast<void*>(++gNextTextureId);
      SDL_SetTextureUserData(t, id);
    }
    k.id = reinterpret_cast<uintptr_t>(id);
    SDL_GetTextureColorMod(t, &k.r, &k.g, &k.b);
    SDL_GetTextureAlphaMod(t, &k.a);
    SDL_BlendMode m = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(t, &m);
    k.mode = int(m);
  }
  note(&k, sizeof k);
}

bool RenderDevice::noteCopy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint& centre,
                            int flip, const SDL_Rect* clip) {
  noteTexture(t);
  // Plain numbers only: a struct's padding would carry whatever the stack held.
  const SDL_Rect none{-1, -1, -1, -1}, s = src ? *src : none, c = clip ? *clip : none;
  const int ints[10] = {1, s.x, s.y, s.w, s.h, c.x, c.y, c.w, c.h, flip};
  const float floats[7] = {dst.x, dst.y, dst.w, dst.h, float(angle), centre.x, centre.y};
  note(ints, sizeof ints);
  note(floats, sizeof floats);
  return !probing_;
}

bool RenderDevice::noteGeometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni) {
  noteTexture(t);
  SDL_BlendMode m = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(r_, &m);
  const int head[3] = {2, n, int(m)};
  note(head, sizeof head);
  if (v && n > 0) note(v, sizeof(SDL_Vertex) * size_t(n));
  if (idx && ni > 0) note(idx, sizeof(int) * size_t(ni));
  return !probing_;
}

void RenderDevice::resize(int w, int h) {
  if (!surface_ || (surface_->w == w && surface_->h == h)) return;
  forgetLastFrame();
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
  if (worker_) worker_->clear();
  auto drop = [](auto& m, auto entryOf) {
    for (auto& kv : m)
      if (SDL_Texture* t = entryOf(kv.second).tex) SDL_DestroyTexture(t);
    m.clear();
  };
  drop(files_, [](Entry& e) -> Entry& { return e; });
  drop(procedural_, [](Entry& e) -> Entry& { return e; });
  drop(texts_, [](Entry& e) -> Entry& { return e; });
  drop(images_, [](auto& p) -> Entry& { return p.second; });
  drop(solids_, [](Entry& e) -> Entry& { return e; });
  drop(glows_, [](Entry& e) -> Entry& { return e; });
  for (auto& kv : tinted_) dropTinted(kv.second);
  tinted_.clear();
  cores_.clear();
  for (auto& [t, p] : smallPixels_) SDL_FreeSurface(p);
  smallPixels_.clear();
  for (auto& [t, m] : modulated_)
    if (m.tex) SDL_DestroyTexture(m.tex);
  modulated_.clear();
  uniform_.clear();
  for (auto& [t, b] : bands_)
    if (b.opaque) SDL_DestroyTexture(b.opaque);
  bands_.clear();
  lastSize_.clear();
  lastTint_.clear();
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

namespace {
SDL_Surface* rasteriseSvg(const std::string& svg, int w, int h) {
  std::string text = svgSizedTo(svg, w, h);
  SDL_Surface* s = nullptr;
  if (SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()))) {
    s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
  }
  return s;
}

bool onePixelValue(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const uint32_t first = *static_cast<const uint32_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != first) return false;
  }
  return true;
}
}  // namespace

namespace {
// The largest opaque rectangle grown row by row from the picture's centre, each row's opaque run
// through the centre column bounding it; empty when it would not be at least half the picture
// (or the picture is small: splitting its blit costs more than it saves).
SDL_Rect opaqueCore(SDL_Surface* s) {
  const int w = s->w, h = s->h;
  if (w * h < 128 * 128 || s->format->format != SDL_PIXELFORMAT_ARGB8888) return {0, 0, 0, 0};
  const int cx = w / 2, cy = h / 2;
  std::vector<int> lo(size_t(h), 0), hi(size_t(h), 0);  // each row's run [lo, hi), empty when lo >= hi
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    if ((row[cx] >> 24) != 0xff) continue;
    int l = cx, r = cx + 1;
    while (l > 0 && (row[l - 1] >> 24) == 0xff) --l;
    while (r < w && (row[r] >> 24) == 0xff) ++r;
    lo[size_t(y)] = l;
    hi[size_t(y)] = r;
  }
  if (lo[size_t(cy)] >= hi[size_t(cy)]) return {0, 0, 0, 0};
  int top = cy, bottom = cy + 1, l = lo[size_t(cy)], r = hi[size_t(cy)];
  auto area = [](int l0, int r0, int t0, int b0) { return int64_t(std::max(0, r0 - l0)) * (b0 - t0); };
  for (;;) {
    int64_t now = area(l, r, top, bottom), up = -1, down = -1;
    if (top > 0) up = area(std::max(l, lo[size_t(top - 1)]), std::min(r, hi[size_t(top - 1)]), top - 1, bottom);
    if (bottom < h) down = area(std::max(l, lo[size_t(bottom)]), std::min(r, hi[size_t(bottom)]), top, bottom + 1);
    if (std::max(up, down) < now) break;
    if (up >= down) {
      --top;
      l = std::max(l, lo[size_t(top)]);
      r = std::min(r, hi[size_t(top)]);
    } else {
      l = std::max(l, lo[size_t(bottom)]);
      r = std::min(r, hi[size_t(bottom)]);
      ++bottom;
    }
  }
  if (area(l, r, top, bottom) * 2 < int64_t(w) * h) return {0, 0, 0, 0};
  return {l, top, r - l, bottom - top};
}
}  // namespace

Raster rasteriseFile(const std::string& full, int w, int h) {
  bool svg = full.size() > 4 && full.compare(full.size() - 4, 4, ".svg") == 0;
  SDL_Surface* s = nullptr;
  if (!svg) {
    s = IMG_Load(full.c_str());
  } else {
    std::ifstream in(full, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A big picture that is one colour at 16 x 16 (every pixel alike, edges included) is one
    // colour at any size: it is kept small, as its colour is all that is drawn of it, and the
    // full-size raster (tens of milliseconds for a full-screen dim) is never made.
    // Only short files are probed (a flat fill is a line or two; art is not read twice).
    constexpr int kProbe = 16;
    if (w * h > 4 * kProbe * kProbe && text.size() < 2048) {
      s = rasteriseSvg(text, kProbe, kProbe);
      if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
      }
      if (s && !onePixelValue(s)) {
        SDL_FreeSurface(s);
        s = nullptr;
      }
    }
    if (!s) s = rasteriseSvg(text, w, h);
  }
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  if (!s) return {};
  Raster r{s, opaquePixels(s)};
  // One colour throughout (a flat dim or backdrop)?
  r.uniform = onePixelValue(s);  // s is ARGB8888 by now
  r.pixel = *static_cast<const uint32_t*>(s->pixels);
  if (!r.uniform && s->w > 1) {
    r.rowsUniform = true;
    for (int y = 0; y < s->h && r.rowsUniform; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
      for (int x = 1; x < s->w; ++x)
        if (row[x] != row[0]) {
          r.rowsUniform = false;
          break;
        }
    }
  }
  if (!r.opaque && !r.uniform && !r.rowsUniform) r.core = opaqueCore(s);
  return r;
}

// ---- background rasterising ----

RasterWorker::RasterWorker(int threads) : threadCount_(threads) {
  if (threadCount_ <= 0) threadCount_ = std::clamp(int(std::thread::hardware_concurrency()) - 1, 2, 4);
}

RasterWorker::~RasterWorker() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
  clear();
}

void RasterWorker::add(const Key& key, std::string fullPath) {
  {
    std::lock_guard lock(m_);
    if (busy_.count(key) || finished_.count(key)) return;
    for (auto& q : queue_)
      if (q.first == key) return;
    queue_.emplace_back(key, std::move(fullPath));
    if (int(threads_.size()) < threadCount_) threads_.emplace_back([this] { run(); });
  }
  work_.notify_one();
}

void RasterWorker::run() {
  std::unique_lock lock(m_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    auto [key, full] = std::move(queue_.front());
    queue_.pop_front();
    busy_.insert(key);
    lock.unlock();
    Raster r = rasteriseFile(full, std::get<1>(key), std::get<2>(key));
    prepareTextureMemory(r);
    lock.lock();
    busy_.erase(key);
    finished_[key] = r;  // a null surface too: the file is unreadable, and the caller says so
    done_.notify_all();
  }
}

std::optional<Raster> RasterWorker::take(const Key& key) {
  std::unique_lock lock(m_);
  auto queued = [&] {
    return std::any_of(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == key; });
  };
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->first == key) {
      // Wanted now: first in line for the next worker free. The drawing thread waits for it
      // rather than making it itself, which would only take a processor from the workers.
      auto item = std::move(*it);
      queue_.erase(it);
      queue_.push_front(std::move(item));
      work_.notify_one();
      break;
    }
  done_.wait(lock, [&] { return !busy_.count(key) && !queued(); });
  auto it = finished_.find(key);
  if (it == finished_.end()) return std::nullopt;
  Raster r = it->second;
  finished_.erase(it);
  return r;
}

std::optional<Raster> RasterWorker::takeDone(const Key& key) {
  std::lock_guard lock(m_);
  auto it = finished_.find(key);
  if (it == finished_.end()) return std::nullopt;
  Raster r = it->second;
  finished_.erase(it);
  return r;
}

std::optional<std::pair<RasterWorker::Key, Raster>> RasterWorker::takeAny() {
  std::lock_guard lock(m_);
  if (finished_.empty()) return std::nullopt;
  auto it = finished_.begin();
  std::pair<Key, Raster> r = *it;
  finished_.erase(it);
  return r;
}

void RasterWorker::clear() {
  std::lock_guard lock(m_);
  queue_.clear();
  for (auto& [k, r] : finished_) freeRaster(r);
  finished_.clear();
}

SDL_Texture* RenderDevice::prepare(const Entry& e) {
  SDL_Texture* t = e.tex;
  if (!t) return t;
  SDL_SetTextureBlendMode(t, e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return t;
}

void copyCropped(SDL_Renderer* r, int targetW, int targetH, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst,
                 double angle, const SDL_FPoint& centre, SDL_RendererFlip flip) {
  auto plain = [&] {
    if (angle == 0 && flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, tex, src, &dst);
    else SDL_RenderCopyExF(r, tex, src, &dst, angle, &centre, flip);
  };
  SDL_Rect s{0, 0, 0, 0};
  if (src) s = *src;
  else SDL_QueryTexture(tex, nullptr, nullptr, &s.w, &s.h);
  if (s.w <= 0 || s.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  // The target's corners in the blit's own unturned pixels (0..dst.w, 0..dst.h).
  const float a = float(angle) * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
  const float px = dst.x + centre.x, py = dst.y + centre.y;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto [tx, ty] : {std::pair{0.0f, 0.0f}, {float(targetW), 0.0f}, {float(targetW), float(targetH)}, {0.0f, float(targetH)}}) {
    float dx = tx - px, dy = ty - py;
    float lx = centre.x + dx * ca + dy * sa, ly = centre.y - dx * sa + dy * ca;
    x0 = std::min(x0, lx);
    x1 = std::max(x1, lx);
    y0 = std::min(y0, ly);
    y1 = std::max(y1, ly);
  }
  x0 = std::max(x0, 0.0f);
  y0 = std::max(y0, 0.0f);
  x1 = std::min(x1, dst.w);
  y1 = std::min(y1, dst.h);
  if (x0 >= x1 || y0 >= y1) return;  // nothing of it on the target
  // Mostly on the target already, or copied 1:1 unturned (clipped cheaply as it is): as it is.
  bool oneToOne = angle == 0 && std::fabs(dst.w - float(s.w)) < 0.5f && std::fabs(dst.h - float(s.h)) < 0.5f;
  if (oneToOne || (x1 - x0) * (y1 - y0) > 0.8f * dst.w * dst.h) {
    plain();
    return;
  }
  // The renderer puts a blit on whole pixels: its place, size and turning centre each cut to an
  // integer. The crop is worked out on those, so its texels (rounded outward, a pixel to spare)
  // land where the whole blit puts them, over all of the visible span, turned about the same point.
  const int bx = int(dst.x), by = int(dst.y), bw = int(dst.w), bh = int(dst.h);
  const int cx = int(centre.x), cy = int(centre.y);
  if (bw <= 0 || bh <= 0) return;
  auto span = [](float l0, float l1, int len, int n, bool mirrored, int& t0, int& t1, int& d0, int& d1) {
    const int64_t p0 = std::max(0, int(std::floor(l0)) - 1), p1 = std::min(len, int(std::ceil(l1)) + 1);
    if (p0 >= p1) return false;
    const int64_t j0 = p0 * n / len, j1 = (p1 * n + len - 1) / len;
    d0 = int(j0 * len / n);
    d1 = int((j1 * len + n - 1) / n);
    t0 = int(mirrored ? n - j1 : j0);
    t1 = int(mirrored ? n - j0 : j1);
    return true;
  };
  int tx0, tx1, ty0, ty1, dx0, dx1, dy0, dy1;
  if (!span(x0, x1, bw, s.w, (flip & SDL_FLIP_HORIZONTAL) != 0, tx0, tx1, dx0, dx1) ||
      !span(y0, y1, bh, s.h, (flip & SDL_FLIP_VERTICAL) != 0, ty0, ty1, dy0, dy1) || tx1 <= tx0 || ty1 <= ty0)
    return;
  SDL_Rect cs{s.x + tx0, s.y + ty0, tx1 - tx0, ty1 - ty0};
  SDL_FRect cd{float(bx + dx0), float(by + dy0), float(dx1 - dx0), float(dy1 - dy0)};
  SDL_FPoint cc{float(cx - dx0), float(cy - dy0)};
  if (angle == 0 && flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, tex, &cs, &cd);
  else SDL_RenderCopyExF(r, tex, &cs, &cd, angle, &cc, flip);
}

void setModulation(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, colorByte(c.r), colorByte(c.g), colorByte(c.b));
  Uint8 a = colorByte(c.a);
  SDL_SetTextureAlphaMod(t, a);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (a < 255 && SDL_GetTextureBlendMode(t, &mode) == 0 && mode == SDL_BLENDMODE_NONE)
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

std::pair<int, int> RenderDevice::rasterSize(int w, int h, const void* owner, bool* changing) {
  w = std::clamp(w, 1, 4096);
  h = std::clamp(h, 1, 4096);
  if (changing) *changing = false;
  if (!owner) return {w, h};
  // Walking a scene to queue its pictures is not a frame of it: an object's size there (laid out
  // while hidden) says nothing of how its drawn size moves.
  if (collecting_) {
    auto last = lastSize_.find(owner);
    if (last == lastSize_.end() || !seenLately(last->second) || (last->second.w == w && last->second.h == h)) return {w, h};
    return {quantizeRasterSize(w), quantizeRasterSize(h)};
  }
  if (lastSize_.size() > 50000) lastSize_.clear();
  auto [it, fresh] = lastSize_.try_emplace(owner, SeenSize{w, h, frame_});
  bool steady = fresh || !seenLately(it->second) || (it->second.w == w && it->second.h == h);
  it->second = {w, h, frame_};
  if (steady) return {w, h};
  if (changing) *changing = true;
  return {quantizeRasterSize(w), quantizeRasterSize(h)};
}

SDL_Texture* RenderDevice::fileTexture(const std::string& path, int wantW, int wantH, const void* owner) {
  bool changing = false;
  auto [w, h] = rasterSize(wantW, wantH, owner, &changing);
  auto key = std::make_tuple(path, w, h);
  auto it = files_.find(key);
  if (it != files_.end()) {
    if (collecting_) return nullptr;
    touch(it->second);
    return prepare(it->second);
  }
  if (collecting_) {
    if (!worker_) worker_ = std::make_unique<RasterWorker>();
    worker_->add(key, Resources::path(path));
    return nullptr;
  }
  if (!worker_) worker_ = std::make_unique<RasterWorker>();
  std::optional<Raster> r = worker_->takeDone(key);
  // A raster of the same picture and shape at a near size (or, while its size keeps changing,
  // at any scale) is drawn scaled for the few frames the exact one takes to come from the workers.
  if (!r && standIns_)
    if (Entry* near = standIn(path, w, h, float(std::max(wantW, 1)) / float(std::max(wantH, 1)), changing)) {
      worker_->add(key, Resources::path(path));
      touch(*near);
      return prepare(*near);
    }
  if (!r) r = worker_->take(key);
  if (!r) r = rasteriseFile(Resources::path(path), w, h);
  addFile(key, *r);
  return prepare(files_[key]);
}

RenderDevice::Entry* RenderDevice::standIn(const std::string& path, int w, int h, float aspect, bool anyScale) {
  Entry* best = nullptr;
  float bestOff = anyScale ? 1e9f : 0.25f;  // else at most a quarter off on either axis
  // Only of the shape drawn: the file drawn longer or rounder by another object would show
  // stretched out of true.
  constexpr float kAspectOff = 0.025f;
  for (auto it = files_.lower_bound(std::make_tuple(path, 0, 0)); it != files_.end() && std::get<0>(it->first) == path; ++it) {
    if (!it->second.tex) continue;
    const float theirs = float(std::get<1>(it->first)) / float(std::get<2>(it->first));
    if (std::fabs(theirs / aspect - 1) > kAspectOff) continue;
    float off = std::max(std::fabs(float(std::get<1>(it->first)) / float(w) - 1), std::fabs(float(std::get<2>(it->first)) / float(h) - 1));
    if (off < bestOff) {
      bestOff = off;
      best = &it->second;
    }
  }
  return best;
}

void RenderDevice::adoptFinished(Uint64 budgetMs) {
  if (!worker_) return;
  const Uint64 start = SDL_GetTicks64();
  while (SDL_GetTicks64() - start < budgetMs) {
    auto done = worker_->takeAny();
    if (!done) return;
    if (files_.count(done->first)) {
      freeRaster(done->second);
    } else {
      addFile(done->first, done->second, true);
    }
  }
}

namespace {
constexpr int kSmallPixels = 128 * 128;  // pictures up to this many pixels keep theirs for unmodulated()
}  // namespace

void RenderDevice::addFile(const std::tuple<std::string, int, int>& key, Raster r, bool warmed) {
  Entry e;
  e.warmed = warmed;
  e.madeAt = frame_;
  std::vector<uint32_t> rowPixel;
  if (r.surface && r.rowsUniform)
    for (int y = 0; y < r.surface->h; ++y)
      rowPixel.push_back(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.surface->pixels) + size_t(y) * r.surface->pitch));
  SDL_Surface* small = nullptr;  // kept to bake a modulation into (unmodulated())
  if (r.surface) {
    e.tex = withTextureMemory(r, [&] { return SDL_CreateTextureFromSurface(r_, r.surface); });
    e.opaque = r.opaque;
    e.w = r.surface->w;
    e.h = r.surface->h;
    // (The texture has taken the raster's prepared memory, if it had any: only its surface is left.)
    if (software_ && e.tex && !r.opaque && !r.uniform && e.w * e.h <= kSmallPixels &&
        r.surface->format->format == SDL_PIXELFORMAT_ARGB8888)
      small = r.surface;
    else
      freeRaster(r);
  } else {
    static std::map<std::string, bool> reported;
    const std::string& path = std::get<0>(key);
    if (!reported[path]) {
      reported[path] = true;
      Log::error(Resources::path(path) + ": cannot read the sprite");
    }
  }
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  if (small) {
    e.bytes += size_t(e.w) * e.h * 8;  // its pixels, and a modulated copy
    bytes_ += size_t(e.w) * e.h * 8;
  }
  auto [it, fresh] = files_.try_emplace(key, e);
  if (small && fresh) smallPixels_[e.tex] = small;
  else if (small) SDL_FreeSurface(small);
  if (!fresh) {  // made meanwhile: keep the one already handed out
    if (e.tex) SDL_DestroyTexture(e.tex);
    bytes_ -= e.bytes;
  } else if (e.tex && r.uniform) {
    uniform_[e.tex] = {r.pixel, std::get<1>(key), std::get<2>(key)};
  } else if (e.tex && r.core.w > 0 && software_) {
    cores_[e.tex] = r.core;
  } else if (e.tex && r.rowsUniform && !r.opaque && software_) {
    constexpr int kBandTile = 512;
    Bands b;
    const int tw = std::min(e.w, kBandTile);
    std::vector<uint32_t> px(size_t(tw) * e.h);
    b.alpha.resize(size_t(e.h));
    for (int y = 0; y < e.h; ++y) {
      uint32_t p = rowPixel[size_t(y)];
      b.alpha[size_t(y)] = Uint8(p >> 24);
      b.rgb.push_back(p & 0xffffffu);
      std::fill(px.begin() + ptrdiff_t(y) * tw, px.begin() + ptrdiff_t(y + 1) * tw, p & 0xffffffu);
    }
    b.opaque = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, tw, e.h);
    if (b.opaque) {
      SDL_UpdateTexture(b.opaque, nullptr, px.data(), tw * 4);
      SDL_SetTextureBlendMode(b.opaque, SDL_BLENDMODE_BLEND);
      size_t extra = size_t(tw) * e.h * 4;
      it->second.bytes += extra;
      bytes_ += extra;
      bands_[e.tex] = std::move(b);
    }
  }
}

SDL_Texture* RenderDevice::imageTexture(const std::shared_ptr<const Image>& img) {
  if (!img || img->empty() || collecting_) return nullptr;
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
  // Written straight into the texture in its own format, in one pass that also sees whether any
  // pixel is transparent (a loading screen's capture of the screen is a screenful, every time).
  e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, img->width(), img->height());
  void* pixels = nullptr;
  int pitch = 0;
  if (e.tex && SDL_LockTexture(e.tex, nullptr, &pixels, &pitch) == 0) {
    const uint8_t* in = img->bytes().data();
    uint32_t alphas = 0xff;
    for (int y = 0; y < img->height(); ++y) {
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
      for (int x = 0; x < img->width(); ++x, in += 4) {
        out[x] = (uint32_t(in[3]) << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        alphas &= in[3];
      }
    }
    SDL_UnlockTexture(e.tex);
    e.opaque = alphas == 0xff;
  } else {
    if (e.tex) SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img->bytes().data()), img->width(),
                                                        img->height(), 32, img->width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      e.tex = toTexture(r_, s, e.opaque);
      SDL_FreeSurface(s);
    }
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
  if (collecting_) {
    if (it == procedural_.end()) wantedProcedural_.push_back(key);
    return nullptr;
  }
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

void RenderDevice::forget(SDL_Texture* t) {
  uniform_.erase(t);
  cores_.erase(t);
  if (auto p = smallPixels_.find(t); p != smallPixels_.end()) {
    SDL_FreeSurface(p->second);
    smallPixels_.erase(p);
  }
  if (auto m = modulated_.find(t); m != modulated_.end()) {
    if (m->second.tex) SDL_DestroyTexture(m->second.tex);
    modulated_.erase(m);
  }
  auto it = bands_.find(t);
  if (it == bands_.end()) return;
  if (it->second.opaque) SDL_DestroyTexture(it->second.opaque);
  bands_.erase(it);
}

bool RenderDevice::copySplit(SDL_Texture* t, const SDL_FRect& dst) {
  auto it = cores_.find(t);
  if (it == cores_.end() || collecting_ || probing_) return false;
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  if (dst.w != float(w) || dst.h != float(h) || dst.x != std::floor(dst.x) || dst.y != std::floor(dst.y)) return false;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  if ((r & g & b & a) != 255 || SDL_GetTextureBlendMode(t, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
  const SDL_Rect c = it->second;
  const int x = int(dst.x), y = int(dst.y);
  auto copy = [&](int sx, int sy, int sw, int sh) {
    if (sw <= 0 || sh <= 0) return;
    SDL_Rect src{sx, sy, sw, sh}, to{x + sx, y + sy, sw, sh};
    SDL_RenderCopy(r_, t, &src, &to);
  };
  // Opaque pixels blended are copied as they are: the middle loses nothing by not blending.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  copy(c.x, c.y, c.w, c.h);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  copy(0, 0, w, c.y);
  copy(0, c.y + c.h, w, h - c.y - c.h);
  copy(0, c.y, c.x, c.h);
  copy(c.x + c.w, c.y, w - c.x - c.w, c.h);
  return true;
}

namespace {
constexpr uint32_t packRgba(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

// What the renderer's colour and alpha modulation by `rgba` (0xRRGGBBAA) makes of each ARGB
// pixel of `s`, baked into the pixels themselves, rows packed.
std::vector<uint32_t> modulatedPixels(const SDL_Surface* s, uint32_t rgba) {
  const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
  std::vector<uint32_t> out(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    uint32_t* o = out.data() + size_t(y) * size_t(s->w);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t p = row[x];
      o[x] = ((((p >> 24) * a) / 255) << 24) | (((((p >> 16) & 0xff) * r) / 255) << 16) |
             (((((p >> 8) & 0xff) * g) / 255) << 8) | (((p & 0xff) * b) / 255);
    }
  }
  return out;
}
}  // namespace

SDL_Texture* RenderDevice::unmodulated(SDL_Texture* t) {
  if (!software_ || !t || collecting_) return t;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  if ((r & g & b & a) == 255 || a == 0 || SDL_GetTextureBlendMode(t, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return t;
  auto px = smallPixels_.find(t);
  if (px == smallPixels_.end()) return t;
  SDL_Surface* s = px->second;
  Modulated& m = modulated_[t];
  const uint32_t rgba = packRgba(r, g, b, a);
  if (!m.tex) {
    m.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!m.tex) return t;
    m.rgba = ~rgba;
  }
  if (m.rgba != rgba) {
    const std::vector<uint32_t> out = modulatedPixels(s, rgba);
    SDL_UpdateTexture(m.tex, nullptr, out.data(), s->w * 4);
    changed(m.tex);
    m.rgba = rgba;
  }
  SDL_SetTextureBlendMode(m.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(m.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(m.tex, 255);
  return m.tex;
}

namespace {
// A colour of alpha a (1..254) over n target pixels, as the software renderer blends an opaque
// picture modulated by that alpha: each channel d + (s - d) * a / 256 rounded down, which is
// (d * (256 - a) + s * a) / 256 and fits in 16 bits; the target is left opaque. Four pixels at a
// time in SSE2 (every x86-64 has it), the same sums one by one elsewhere and for the rest.
void blendSpan(uint32_t* row, int n, uint32_t rgb, uint32_t a) {
  const uint32_t na = 256 - a;
  const uint32_t sr = ((rgb >> 16) & 0xff) * a, sg = ((rgb >> 8) & 0xff) * a, sb = (rgb & 0xff) * a;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi16(short(na)), opaque = _mm_set1_epi32(int(0xff000000u));
  // Lanes of one pixel, low to high: blue, green, red, alpha.
  const __m128i add = _mm_setr_epi16(short(sb), short(sg), short(sr), 0, short(sb), short(sg), short(sr), 0);
  for (; i + 4 <= n; i += 4) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, keep), add), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, keep), add), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t d = row[i];
    const uint32_t r = (((d >> 16) & 0xff) * na + sr) >> 8, g = (((d >> 8) & 0xff) * na + sg) >> 8, b = ((d & 0xff) * na + sb) >> 8;
    row[i] = 0xff000000u | (r << 16) | (g << 8) | b;
  }
}
}  // namespace

bool RenderDevice::drawRowBands(SDL_Texture* t, const SDL_FRect& dst, Color tint) {
  auto it = bands_.find(t);
  if (it == bands_.end() || !it->second.opaque || collecting_) return false;
  if (colorByte(tint.r) != 255 || colorByte(tint.g) != 255 || colorByte(tint.b) != 255) return false;
  int w = 0, h = 0, tileW = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  SDL_QueryTexture(it->second.opaque, nullptr, nullptr, &tileW, nullptr);
  if (std::fabs(dst.w - float(w)) > 0.01f || std::fabs(dst.h - float(h)) > 0.01f || tileW <= 0) return false;
  const int x0 = int(dst.x), y0 = int(dst.y);
  const Uint8 ta = colorByte(tint.a);
  const std::vector<Uint8>& alpha = it->second.alpha;
  noteTexture(t);
  {
    const int k[4] = {4, x0, y0, ta};
    note(k, sizeof k);
    if (probing_) return true;
  }
  if (SDL_Surface* target = directTarget(); target && it->second.rgb.size() == size_t(h)) {
    const int cx0 = std::max(x0, 0), cx1 = std::min(x0 + w, target->w);
    for (int y = std::max(0, -y0); y < h && y0 + y < target->h && cx0 < cx1; ++y) {
      const Uint8 a = Uint8((alpha[size_t(y)] * ta + 127) / 255);
      if (a == 0) continue;
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y0 + y) * size_t(target->pitch));
      const uint32_t rgb = it->second.rgb[size_t(y)];
      if (a == 255) std::fill(row + cx0, row + cx1, rgb | 0xff000000u);
      else blendSpan(row + cx0, cx1 - cx0, rgb, a);
    }
    return true;
  }
  for (int y = 0; y < h;) {
    int n = 1;
    while (y + n < h && alpha[size_t(y + n)] == alpha[size_t(y)]) ++n;
    const Uint8 a = Uint8((alpha[size_t(y)] * ta + 127) / 255);
    if (a > 0) {
      SDL_SetTextureAlphaMod(it->second.opaque, a);
      SDL_SetTextureBlendMode(it->second.opaque, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      for (int x = 0; x < w; x += tileW) {
        SDL_Rect src{0, y, std::min(tileW, w - x), n};
        SDL_Rect to{x0 + x, y0 + y, src.w, n};
        SDL_RenderCopy(r_, it->second.opaque, &src, &to);
      }
    }
    y += n;
  }
  return true;
}

bool RenderDevice::uniformColor(SDL_Texture* t, Color& out, int* askedW, int* askedH) const {
  auto it = uniform_.find(t);
  if (it == uniform_.end()) return false;
  const uint32_t p = it->second.pixel;
  if (askedW) *askedW = it->second.w;
  if (askedH) *askedH = it->second.h;
  out = {float((p >> 16) & 0xff) / 255, float((p >> 8) & 0xff) / 255, float(p & 0xff) / 255, float(p >> 24) / 255};
  return true;
}


SDL_Surface* RenderDevice::directTarget() {
  if (!surface_ || !software_ || collecting_ || SDL_GetRenderTarget(r_) || SDL_RenderIsClipEnabled(r_)) return nullptr;
  SDL_Rect vp{};
  SDL_RenderGetViewport(r_, &vp);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(r_, &sx, &sy);
  if (vp.x != 0 || vp.y != 0 || vp.w != surface_->w || vp.h != surface_->h || sx != 1 || sy != 1) return nullptr;
  if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface_)) return nullptr;
  SDL_RenderFlush(r_);
  return surface_;
}

void RenderDevice::fillRect(const SDL_FRect& rect, Color c) {
  if (collecting_) return;
  const Uint8 r = colorByte(c.r), g = colorByte(c.g), b = colorByte(c.b), a = colorByte(c.a);
  if (a == 0) return;
  {
    const float k[5] = {3, rect.x, rect.y, rect.w, rect.h};
    const uint32_t rgba = packRgba(r, g, b, a);
    note(k, sizeof k);
    note(&rgba, sizeof rgba);
    if (probing_) return;
  }
  if (a == 255 || !software_) {
    SDL_SetRenderDrawBlendMode(r_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, r, g, b, a);
    SDL_RenderFillRectF(r_, &rect);
    return;
  }
  // Whole pixels as the renderer's fill takes them (truncated, at least one pixel).
  SDL_Rect area{int(rect.x), int(rect.y), std::max(int(rect.w), 1), std::max(int(rect.h), 1)};
  const SDL_Rect target{0, 0, width(), height()};
  if (!SDL_IntersectRect(&area, &target, &area)) return;
  constexpr int kTile = 512;
  const uint32_t rgb = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  if (SDL_Surface* t = directTarget()) {
    for (int y = area.y; y < area.y + area.h; ++y)
      blendSpan(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t->pixels) + size_t(y) * size_t(t->pitch)) + area.x, area.w, rgb, a);
    return;
  }
  auto it = solids_.find(rgb);
  if (it == solids_.end()) {
    Entry e;
    // No alpha channel: the blit then takes the one alpha of the modulation.
    e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kTile, kTile);
    if (e.tex) {
      std::vector<uint32_t> px(size_t(kTile) * kTile, rgb);
      SDL_UpdateTexture(e.tex, nullptr, px.data(), kTile * 4);
      SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    }
    e.w = e.h = kTile;
    e.bytes = size_t(kTile) * kTile * 4;
    bytes_ += e.bytes;
    it = solids_.emplace(rgb, e).first;
  }
  touch(it->second);
  SDL_Texture* t = it->second.tex;
  if (!t) return;
  SDL_SetTextureAlphaMod(t, a);
  for (int y = area.y; y < area.y + area.h; y += kTile)
    for (int x = area.x; x < area.x + area.w; x += kTile) {
      SDL_Rect src{0, 0, std::min(kTile, area.x + area.w - x), std::min(kTile, area.y + area.h - y)};
      SDL_Rect dst{x, y, src.w, src.h};
      SDL_RenderCopy(r_, t, &src, &dst);
    }
}

SDL_Texture* RenderDevice::glow(int wantW, int wantH, Color tint, const void* owner) {
  const Uint8 r = colorByte(tint.r), g = colorByte(tint.g), b = colorByte(tint.b), a = colorByte(tint.a);
  const uint32_t rgba = packRgba(r, g, b, a);
  bool steady = false;
  if (owner && !collecting_) {
    if (lastTint_.size() > 50000) lastTint_.clear();
    auto [it, fresh] = lastTint_.try_emplace(owner, rgba);
    steady = !fresh && it->second == rgba;
    it->second = rgba;
    auto last = lastSize_.find(owner);
    steady = steady && last != lastSize_.end() && seenLately(last->second) &&
             last->second.w == std::clamp(std::min(wantW, 2048), 1, 4096) && last->second.h == std::clamp(std::min(wantH, 2048), 1, 4096);
  }
  SDL_Texture* live = procedural(Procedural::Glow, wantW, wantH, owner);
  if (!live) return nullptr;
  int w = 0, h = 0;
  SDL_QueryTexture(live, nullptr, nullptr, &w, &h);
  auto key = std::make_tuple(w, h, rgba);
  auto it = glows_.find(key);
  if (it == glows_.end() && steady) {
    // The shared glow's alpha times the tint's, in the tint's colour.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < w; ++x) {
          float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
          float f = std::max(0.0f, 1 - std::sqrt(u * u + v * v));
          uint32_t ga = uint32_t(std::lround(f * f * 255));  // the shared glow's own alpha byte
          uint32_t pa = (ga * a + 127) / 255;
          row[x] = (pa << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
      }
      Entry e;
      e.tex = SDL_CreateTextureFromSurface(r_, s);
      e.w = w;
      e.h = h;
      e.bytes = size_t(w) * h * 4;
      bytes_ += e.bytes;
      SDL_FreeSurface(s);
      it = glows_.emplace(key, e).first;
    }
  }
  if (it != glows_.end() && it->second.tex) {
    touch(it->second);
    SDL_Texture* t = prepare(it->second);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    return t;
  }
  setModulation(live, tint);
  SDL_SetTextureBlendMode(live, SDL_BLENDMODE_ADD);
  return live;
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
  if (collecting_) {
    if (it == texts_.end()) wantedTexts_.push_back(key);
    return {};
  }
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
      // Kept to be tinted (software only: elsewhere a modulated blit costs nothing extra).
      SDL_Surface* white = software_ ? SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
      SDL_FreeSurface(surf);
      if (white) {
        TintedText& t = tinted_[key];
        dropTinted(t);
        t.white = white;
        t.e.bytes = size_t(white->w) * white->h * 4;
        bytes_ += t.e.bytes;
        touch(t.e);
      }
    }
  }
  e.bytes = size_t(e.w) * e.h * 4;
  bytes_ += e.bytes;
  touch(e);
  texts_[key] = e;
  return {prepare(e), e.w, e.h};
}

void RenderDevice::dropTinted(TintedText& t) {
  if (t.e.tex) SDL_DestroyTexture(t.e.tex);
  if (t.white) SDL_FreeSurface(t.white);
  bytes_ -= t.e.bytes;
  t = TintedText{};
}

RenderDevice::TextTexture RenderDevice::text(const std::string& s, int px, bool bold, int wrapPx, int align, Color tint) {
  const Uint8 r = colorByte(tint.r), g = colorByte(tint.g), b = colorByte(tint.b), a = colorByte(tint.a);
  if (!software_ || collecting_ || (r & g & b & a) == 255 || a == 0) return text(s, px, bold, wrapPx, align);
  auto key = std::make_tuple(s, px, bold, wrapPx, align);
  auto it = tinted_.find(key);
  if (it == tinted_.end() || !it->second.white) {
    // Rendered again, white pixels and all.
    if (auto old = texts_.find(key); old != texts_.end()) {
      if (old->second.tex) SDL_DestroyTexture(old->second.tex);
      bytes_ -= old->second.bytes;
      texts_.erase(old);
    }
    text(s, px, bold, wrapPx, align);
    it = tinted_.find(key);
    if (it == tinted_.end() || !it->second.white) return text(s, px, bold, wrapPx, align);
  }
  TintedText& t = it->second;
  touch(t.e);
  const uint32_t rgba = packRgba(r, g, b, a);
  if (!t.e.tex || t.rgba != rgba) {
    SDL_Surface* w = t.white;
    const std::vector<uint32_t> px32 = modulatedPixels(w, rgba);
    if (!t.e.tex) {
      t.e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w->w, w->h);
      if (!t.e.tex) return text(s, px, bold, wrapPx, align);
      t.e.w = w->w;
      t.e.h = w->h;
      const size_t more = size_t(w->w) * size_t(w->h) * 4;
      t.e.bytes += more;
      bytes_ += more;
    }
    SDL_UpdateTexture(t.e.tex, nullptr, px32.data(), w->w * 4);
    changed(t.e.tex);
    t.rgba = rgba;
  }
  return {prepare(t.e), t.e.w, t.e.h, true};
}

void RenderDevice::collect(const Scene& scene, bool hiddenToo) {
  collecting_ = true;
  collectingHidden_ = hiddenToo;
  collectScene(*this, scene);
  collecting_ = collectingHidden_ = false;
}

void RenderDevice::showing(const Scene& scene) {
  if (&scene == shownScene_ && scene.name() == shownName_) return;
  shownScene_ = &scene;
  shownName_ = scene.name();
  // The last scene's objects are gone: a new one at one of their addresses is not resized.
  lastSize_.clear();
  lastTint_.clear();
  collect(scene, false);
  hiddenPending_ = true;
  wantedTexts_.clear();
  wantedProcedural_.clear();
}

void RenderDevice::warmUp(const Scene& next) {
  if (&next != warmScene_ || next.name() != warmName_) {
    warmScene_ = &next;
    warmName_ = next.name();
    if (worker_) worker_->clear();
    wantedTexts_.clear();
    wantedProcedural_.clear();
    collect(next, false);
    collect(next, true);
    // The scene was most likely built in this very frame: its textures start with the next.
    return;
  }
  // Textures of what is ready, within a few milliseconds of this frame.
  constexpr Uint64 kBudgetMs = 3;
  adoptFinished(kBudgetMs);
  const Uint64 start = SDL_GetTicks64();
  while (SDL_GetTicks64() - start < kBudgetMs) {
    if (!wantedTexts_.empty()) {
      auto [s, px, bold, wrap, align] = wantedTexts_.back();
      wantedTexts_.pop_back();
      text(s, px, bold, wrap, align);
    } else if (!wantedProcedural_.empty()) {
      auto [kind, w, h] = wantedProcedural_.back();
      wantedProcedural_.pop_back();
      procedural(kind, w, h);
    } else {
      break;
    }
  }
}

void RenderDevice::endFrame() {
  ++frame_;
  if (hiddenPending_ && shownScene_) {
    // Not while the first frame draws: the workers would take the processor from it.
    hiddenPending_ = false;
    collect(*shownScene_, true);
    wantedTexts_.clear();
    wantedProcedural_.clear();
  }
  if (!collecting_) adoptFinished(2);
  // A picture made in code (a loading screen's capture) is gone with its last holder: its
  // texture goes now, not at the next sweep (one capture per transition would pile up).
  for (auto it = images_.begin(); it != images_.end();) {
    if (it->second.first.expired()) {
      if (it->second.second.tex) SDL_DestroyTexture(it->second.second.tex);
      bytes_ -= it->second.second.bytes;
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
  constexpr size_t kBudget = 192u << 20;
  if (bytes_ <= kBudget && texts_.size() < 4000 && tinted_.size() < 4000) return;
  // Drop what was not drawn in the last few frames, but for pictures made ahead a short while ago
  // (what a scene keeps hidden until it shows it).
  constexpr uint64_t kAheadFrames = 60 * 60;
  auto sweep = [&](auto& m, auto entryOf) {
    for (auto it = m.begin(); it != m.end();) {
      Entry& e = entryOf(it->second);
      bool keptAhead = e.warmed && e.lastUse == e.madeAt && e.madeAt + kAheadFrames > frame_;
      if (e.lastUse + 2 < frame_ && !keptAhead) {
        if (e.tex) forget(e.tex);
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
  for (auto it = tinted_.begin(); it != tinted_.end();) {
    if (it->second.e.lastUse + 2 < frame_) {
      dropTinted(it->second);
      it = tinted_.erase(it);
    } else {
      ++it;
    }
  }
  sweep(images_, [](auto& p) -> Entry& { return p.second; });
  sweep(procedural_, [](Entry& e) -> Entry& { return e; });
  sweep(solids_, [](Entry& e) -> Entry& { return e; });
  sweep(glows_, [](Entry& e) -> Entry& { return e; });
}

}  // namespace fw
