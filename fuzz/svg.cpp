// Sprite files: an SVG rasterised into a texture the way the renderer loads it; an unreadable
// picture is a missing texture and one log line.

#include "fuzz_support.h"
#include "platform/log/log.h"
#include "platform/render/render_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::useAssetsWith("sprites/fuzz/input.svg", fuzz::text(data, size));
  auto device = fw::RenderDevice::offscreen(16, 16);
  if (device) (void)device->fileTexture("sprites/fuzz/input.svg", 48, 40);
  fw::Log::clearRecent();
  return 0;
}
