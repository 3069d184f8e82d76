// The zones value of the store: text that parses writes back to text that parses to the same
// table.
#include "fuzz_support.h"
#include "progress/local_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fallwise::LocalSettings;
  auto zones = LocalSettings::parseZones(fuzz::text(data, size));
  if (!zones) return 0;
  std::string text = LocalSettings::formatZones(*zones);
  auto again = LocalSettings::parseZones(text);
  if (!again || LocalSettings::formatZones(*again) != text) __builtin_trap();
  return 0;
}
