#include "comics/comics_scheduler.h"

namespace fallwise {

void ComicsScheduler::init(const std::string&) {
  beforeLevels.clear();
  afterLevels.clear();
  inited_ = true;
}

std::optional<std::string> ComicsScheduler::showBefore(const std::string& name) {
  auto it = beforeLevels.find(name);
  if (it == beforeLevels.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ComicsScheduler::showAfter(const std::string& name) {
  auto it = afterLevels.find(name);
  if (it == afterLevels.end()) return std::nullopt;
  return it->second;
}

void ComicsScheduler::resetForTests() {
  beforeLevels.clear();
  afterLevels.clear();
  loadAfterComics.clear();
  inited_ = false;
}

}  // namespace fallwise
