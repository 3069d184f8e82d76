#include "tutorial/solution_files.h"

#include "platform/scene/resources.h"

namespace fallwise {

std::optional<std::string> solutionFile(const std::string& entry, const std::string& character) {
  // Entries and character names come from our own content; anything that could leave the
  // folder is refused rather than looked up.
  auto plain = [](const std::string& s) {
    return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
  };
  if (!plain(entry)) return std::nullopt;
  if (plain(character)) {
    std::string own = "solutions/" + entry + "." + character + ".txt";
    if (fw::Resources::exists(own)) return own;
  }
  std::string shared = "solutions/" + entry + ".txt";
  if (fw::Resources::exists(shared)) return shared;
  return std::nullopt;
}

}  // namespace fallwise
