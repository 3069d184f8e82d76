// PNG decoding (the loading screen's capture, screenshots read back): bad data is an empty image.
#include <vector>

#include "fuzz_support.h"
#include "platform/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fw::Image img = fw::Image::decodePNG(std::vector<uint8_t>(data, data + size));
  if (!img.empty() && img.bytes().size() != size_t(img.width()) * size_t(img.height()) * 4) __builtin_trap();
  return 0;
}
