#include "comics/comics_scheduler.h"

#include "platform/log/log.h"
#include "platform/scene/type_info.h"

namespace fallwise {

void ComicsScheduler::init(const std::string& raw) {
  beforeLevels.clear();
  afterLevels.clear();
  inited_ = true;

  fw::JsonNode doc = fw::JsonNode::parse(raw, nullptr, false);
  if (!doc.is_array()) {
    fw::Log::error("comics schedule: not a JSON array");
    return;
  }
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& e = doc[i];
    auto text = [&](const char* field) -> const std::string* {
      auto it = e.is_object() ? e.find(field) : e.end();
      return (e.is_object() && it != e.end() && it->is_string()) ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* name = text("name");
    const bool isBefore = e.is_object() && e.contains("before");
    const std::string* level = text(isBefore ? "before" : "after");
    if (!name || !level) {
      fw::Log::error("comics schedule: entry " + std::to_string(i) + " needs text fields \"name\" and \"" +
                     (isBefore ? "before" : "after") + "\"");
      continue;
    }
    // A level named twice keeps its first comics.
    (isBefore ? beforeLevels : afterLevels).emplace(*level, *name);
  }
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
