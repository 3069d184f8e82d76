// levels.json: the catalogue reader and every lookup on what it read.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "progress/content_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fallwise::LevelCatalogue;
  auto cat = LevelCatalogue::parse(fuzz::text(data, size), "levels.json");
  if (cat) {
    // Runs past both ends on purpose: with 3 levels i goes from -1 to 4. The cap of 64 keeps a
    // huge catalogue from slowing each run.
    for (int i = -1; i <= cat->size() + 1 && i < 64; ++i) {
      (void)cat->entry(i), (void)cat->sceneOf(i), (void)cat->sceneAfter(i);
      if (auto e = cat->entry(i)) (void)cat->indexOfScene("LevelsProduction/" + *e);
    }
    (void)cat->indexOfScene("");
  }
  fw::Log::clearRecent();
  return 0;
}
