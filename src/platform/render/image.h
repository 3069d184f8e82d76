#pragma once
// RGBA pixel pictures: what cameras read back, what PNG files decode into, what sprites can be
// made from. Row 0 is the top row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace fw {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba8 fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }
  // Out-of-range reads answer transparent black; out-of-range writes are ignored.
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, Rgba8 c);
  Color pixelColor(int x, int y) const;
  const std::vector<uint8_t>& bytes() const { return px_; }  // RGBA, row-major, top row first
  std::vector<uint8_t>& bytes() { return px_; }

  // PNG in memory and on disk. Decoding answers an empty image on bad data (never throws).
  std::vector<uint8_t> encodePNG() const;
  static Image decodePNG(const std::vector<uint8_t>& png);
  bool savePNG(const std::string& path) const;
  static Image loadFile(const std::string& path);  // any format SDL_image reads; empty on failure

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> px_;
};

}  // namespace fw
