// Translation tables, as the active table and merged into one.
#include <string>

#include "fuzz_support.h"
#include "platform/log/log.h"
#include "ui/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fallwise::Translator;
  std::string text(fuzz::text(data, size));
  {
    Translator table;
    table.init(text);
    (void)table.getKey("play");
    (void)table.getKey("");
  }
  {
    // A fresh table that already holds "play", so that merge() can meet a key that exists as well
    // as new ones, which init() on an empty table can't show.
    Translator table;
    table.init(R"({"play": "Play"})");
    table.merge(text);
    (void)table.getKey("play");
  }
  fw::Log::clearRecent();
  return 0;
}
