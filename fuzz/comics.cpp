// comics.json: the comics schedule.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "progress/content_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto schedule = fallwise::readComicsSchedule(fuzz::text(data, size), "comics.json");
  (void)schedule;
  // Log lines about this input must not build up over the many runs of one process.
  fw::Log::clearRecent();
  return 0;
}
