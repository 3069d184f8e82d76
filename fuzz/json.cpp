// The JSON reader: any bytes parse or fail with one positioned line; a parsed document can be
// walked and written out again, and that text reads back as the same document.
#include <string>

#include "fuzz_support.h"
#include "platform/json/json.h"

namespace {
void walk(const fw::Json& j, int depth) {
  (void)j.asString(), (void)j.asInt(), (void)j.asFloat(), (void)j.asDouble(), (void)j.asBool(), (void)j.isInt();
  if (depth > 600) __builtin_trap();
  for (auto& k : j.keys()) walk(j[k], depth + 1);
  for (auto& item : j.items()) walk(item, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fw::JsonResult r = fw::Json::parse(fuzz::text(data, size), "fuzz.json");
  if (!r) {
    if (r.error.rfind("fuzz.json:", 0) != 0 || r.error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  walk(r.value, 0);
  std::string again = r.value.dump();
  fw::JsonResult back = fw::Json::parse(again, "again.json");
  if (!back || back.value.dump() != again) __builtin_trap();
  return 0;
}
