#pragma once
// The small object fixtures under tests/scenes/objects/: each file is a JSON list of scene
// objects, answered as the list body that the level builders append (",{...},{...}").
#include <string>

#include "test_support.h"

namespace fallwise::leveltest {

inline std::string fixtureObjects(const std::string& name) {
  std::string text = fwtest::readFile(fwtest::sourceDir() + "/tests/scenes/objects/" + name + ".json");
  size_t open = text.find('['), close = text.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return "," + text.substr(open + 1, close - open - 1);
}

}  // namespace fallwise::leveltest
