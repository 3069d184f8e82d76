// Input scripts (--input): any text is a script or one runtime_error naming the file and line.
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    fw::InputScript s = fw::InputScript::parse(std::string(fuzz::text(data, size)), "fuzz.txt");
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("fuzz.txt:", 0) != 0) __builtin_trap();
  }
  return 0;
}
