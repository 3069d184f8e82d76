// Translation tables, as the active table and merged into one.
#include <string>

#include "fuzz_support.h"
#include "platform/log/log.h"
#include "ui/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fallwise::Translator;
  std::string text(fuzz::text(data, size));
  Translator::resetForTests();
  Translator::init(text);
  (void)Translator::getKey("play");
  (void)Translator::getKey("");
  Translator::resetForTests();
  Translator::init(R"({"play": "Play"})");
  Translator::merge(text);
  (void)Translator::getKey("play");
  fw::Log::clearRecent();
  return 0;
}
