// settings.json: the game's settings and the statistics addresses read from them.
#include "analytics/stat.h"
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "ui/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::useAssetsWith("data/settings.json", fuzz::text(data, size));
  fallwise::resetGameSettingsForTests();
  fallwise::Stat::resetForTests();
  (void)fallwise::settingText("statsUrl");
  (void)fallwise::settingText("storeLinkLinux");
  (void)fallwise::Stat::releaseURL();
  (void)fallwise::Stat::debugURL();
  fw::Log::clearRecent();
  return 0;
}
