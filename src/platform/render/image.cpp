/*
 * Holds pixels as tightly packed RGBA bytes and moves them between memory, PNG data and files
 * through SDL surfaces. Encoding wraps the pixel buffer in a surface and writes through a small
 * SDL_RWops whose callbacks fill a vector; savePNG() then stores those bytes. Both loading paths
 * end in fromSurface(), which converts whatever was decoded to this layout. Failures come back as
 * an empty vector, an empty image or false.
 */
#include "platform/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/render/render_device.h"

namespace fw {

Image::Image(int width, int height, Rgba8 fill) : w_(std::max(0, width)), h_(std::max(0, height)) {
  px_.resize(size_t(w_) * size_t(h_) * 4);
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = fill.r;
    px_[i + 1] = fill.g;
    px_[i + 2] = fill.b;
    px_[i + 3] = fill.a;
  }
}

Rgba8 Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  // Rows have no padding: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &px_[(size_t(y) * w_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint8_t* p = &px_[(size_t(y) * w_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

Color Image::pixelColor(int x, int y) const {
  Rgba8 p = pixel(x, y);
  return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

namespace {

// Growable in-memory SDL_RWops for encoding.
struct VecSink {
  std::vector<uint8_t>* out;
  size_t pos = 0;
};

// Overwrites from pos and grows the vector when a write passes its end, so an encoder may seek
// back and patch earlier bytes without cutting off later ones.
size_t sinkWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
  auto* s = static_cast<VecSink*>(rw->hidden.unknown.data1);
  size_t n = size * num;
  if (s->pos + n > s->out->size()) s->out->resize(s->pos + n);
  std::copy_n(static_cast<const uint8_t*>(ptr), n, s->out->data() + s->pos);
  s->pos += n;
  return num;
}
Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<VecSink*>(rw->hidden.unknown.data1);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : Sint64(s->out->size());
  Sint64 p = base + offset;
  // A target before the start is refused and pos stays put. One past the end is accepted; the next
  // write fills the gap with zeros.
  if (p < 0) return -1;
  s->pos = size_t(p);
  return p;
}
Sint64 sinkSize(SDL_RWops* rw) { return Sint64(static_cast<VecSink*>(rw->hidden.unknown.data1)->out->size()); }
size_t sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Frees the SDL_RWops alone; the sink and its vector belong to encodePNG().
int sinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

Image fromSurface(SDL_Surface* s) {
  if (!s) return {};
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!c) return {};
  Image img(c->w, c->h);
  SDL_LockSurface(c);
  // Copied row by row, since a surface's pitch can be larger than its width times 4.
  for (int y = 0; y < c->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(c->pixels) + size_t(y) * c->pitch, size_t(c->w) * 4,
                img.bytes().data() + size_t(y) * c->w * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return img;
}

}  // namespace

std::vector<uint8_t> Image::encodePNG() const {
  std::vector<uint8_t> out;
  if (empty()) return out;
  ensureRenderLibraries();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px_.data()), w_, h_, 32, w_ * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return out;
  VecSink sink{&out};
  SDL_RWops* rw = SDL_AllocRW();
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = sinkSize;
  rw->seek = sinkSeek;
  rw->read = sinkRead;
  rw->write = sinkWrite;
  rw->close = sinkClose;
  rw->hidden.unknown.data1 = &sink;
  // The 1 makes SDL_image close rw. Partial output of a failed save is dropped, so an empty result
  // means failure.
  if (IMG_SavePNG_RW(s, rw, 1) != 0) out.clear();
  SDL_FreeSurface(s);
  return out;
}

Image Image::decodePNG(const std::vector<uint8_t>& png) {
  // SDL_image picks its decoder by the data's magic, whatever type it is told: without this, a
  // file that starts like another format (a GIMP picture, say) reaches that format's decoder.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, png.begin())) return {};
  ensureRenderLibraries();
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
  if (!rw) return {};
  SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG");
  Image img = fromSurface(s);
  if (s) SDL_FreeSurface(s);
  return img;
}

bool Image::savePNG(const std::string& path) const {
  // Encoded before the file is opened, so a failed encode leaves an existing file untouched.
  std::vector<uint8_t> png = encodePNG();
  if (png.empty()) return false;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "wb");
  if (!rw) return false;
  bool ok = SDL_RWwrite(rw, png.data(), 1, png.size()) == png.size();
  // Closing comes first in the expression so that it happens even after a short write; its result
  // counts because buffered data may fail to be written there.
  return SDL_RWclose(rw) == 0 && ok;
}

Image Image::loadFile(const std::string& path) {
  ensureRenderLibraries();
  SDL_Surface* s = IMG_Load(path.c_str());
  Image img = fromSurface(s);
  if (s) SDL_FreeSurface(s);
  return img;
}

}  // namespace fw
