#include "test_support.h"

#include <fstream>

namespace fwtest {

void TempDir::write(const std::string& rel, const std::string& text) const {
  std::filesystem::path p = std::filesystem::path(path_) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace fwtest
