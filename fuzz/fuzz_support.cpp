#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/scene/resources.h"

namespace fuzz {

namespace fs = std::filesystem;

std::string assetsDir() {
  if (const char* a = std::getenv("FALLWISE_ASSETS")) return a;
  return std::string(FALLWISE_SOURCE_DIR) + "/assets";
}

namespace {

// A folder tree mirroring `from` with a hard link (or a copy) per file, so any one file can be
// replaced; symbolic links would lead path lookups out of the folder.
void mirror(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (auto& e : fs::directory_iterator(from)) {
    if (e.is_directory()) mirror(e.path(), to / e.path().filename());
    else if (std::error_code ec; fs::create_hard_link(e.path(), to / e.path().filename(), ec), ec)
      fs::copy_file(e.path(), to / e.path().filename());
  }
}

const std::string& scratchRoot() {
  static const std::string root = [] {
    fs::path base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    fs::path dir = base / ("fallwise-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    mirror(assetsDir(), dir);
    return dir.string();
  }();
  return root;
}

}  // namespace

void useAssetsWith(const std::string& rel, std::string_view data) {
  fs::path file = fs::path(scratchRoot()) / rel;
  fs::create_directories(file.parent_path());
  fs::remove(file);
  std::ofstream(file, std::ios::binary).write(data.data(), std::streamsize(data.size()));
  if (fw::Resources::root() != scratchRoot()) fw::Resources::setRoot(scratchRoot());
}

}  // namespace fuzz
