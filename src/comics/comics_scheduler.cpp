/*
 * Holds two lookup tables from level names to comics names, filled by init and read by showBefore
 * and showAfter, which return nullopt for a level without an entry.
 */
#include "comics/comics_scheduler.h"

#include <utility>

#include "progress/content_assets.h"

namespace fallwise {

void ComicsScheduler::init(const std::string& raw) {
  // Set whatever the text holds, so inited() is true even after malformed input; both maps are
  // replaced, not merged.
  inited_ = true;
  // One reader for the schedule asset: it logs every entry it cannot use.
  ComicsSchedule schedule = readComicsSchedule(raw).value_or(ComicsSchedule{});
  beforeLevels = std::move(schedule.beforeLevels);
  afterLevels = std::move(schedule.afterLevels);
}

std::optional<std::string> ComicsScheduler::showBefore(const std::string& name) const {
  auto it = beforeLevels.find(name);
  if (it == beforeLevels.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ComicsScheduler::showAfter(const std::string& name) const {
  auto it = afterLevels.find(name);
  if (it == afterLevels.end()) return std::nullopt;
  return it->second;
}

}  // namespace fallwise
