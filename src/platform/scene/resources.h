#pragma once
// Files under the asset folder (--assets, default: the installed assets/ next to the program).
#include <optional>
#include <string>

#include "platform/scene/prefab.h"

namespace fw {

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Resources {
 public:
  static void setRoot(const std::string& dir);
  static const std::string& root();
  static std::string path(const std::string& relative);
  static bool exists(const std::string& relative);
  // Whole file as text; throws LoadError naming the file when it cannot be read.
  static std::string readText(const std::string& relative);
  // A stored template by its path under templates/ ("heroes/Man"); throws LoadError when the file
  // is missing or malformed. Each file is read once. With checking on, it is also built once
  // where nobody sees it, so that a template whose fields are wrong fails the scene naming it
  // rather than its first clone; the game leaves it off (the tests that load every shipped
  // template turn it on), since the check costs a whole extra build of each template.
  static Prefab loadTemplate(const std::string& name);
  static void setCheckTemplates(bool on);
  static bool checksTemplates();
  static std::optional<Prefab> tryLoadTemplate(const std::string& name);
  static void clearCache();
};

}  // namespace fw
