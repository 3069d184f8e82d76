// characters.json: the character unlock map.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "progress/content_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto map = fallwise::readCharacterUnlockMap(fuzz::text(data, size), "characters.json");
  (void)map;
  // One process runs many inputs, so the recent log lines are dropped before they pile up across
  // runs.
  fw::Log::clearRecent();
  return 0;
}
