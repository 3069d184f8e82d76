// Animation timelines: any text is a timeline or one runtime_error naming the file.
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "platform/anim/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto tl = fw::Timeline::parse(std::string(fuzz::text(data, size)), "fuzz.json");
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find("fuzz.json") == std::string::npos) __builtin_trap();
  }
  return 0;
}
