// settings.json: the game's settings and the statistics addresses read from them.
#include <string>

#include "analytics/stat.h"
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "progress/content_assets.h"
#include "ui/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(fuzz::text(data, size));
  (void)fallwise::readGameSettings(text);
  fuzz::useAssetsWith("data/settings.json", text);
  // Both resets come after the file is written and before the reads below: Stat keeps addresses
  // built from the game settings, so clearing only one could leave values from an earlier input.
  fallwise::resetGameSettingsForTests();
  fallwise::Stat::resetForTests();
  (void)fallwise::gameSettings().statsUrl.size();
  (void)fallwise::Stat::releaseURL();
  (void)fallwise::Stat::debugURL();
  fw::Log::clearRecent();
  return 0;
}
