/*
 * Turns the JSON texts of the content assets into typed tables for the rest of the game. Each
 * reader goes through parseJson, gives up with none when the outermost shape is wrong, and
 * otherwise keeps what is usable, logging the parts it drops. LevelCatalogue then answers
 * questions by position: entry() is the bounds check that sceneOf() and, through it, sceneAfter()
 * rest on, so an unusable slot reads as none in all three.
 */
#include "progress/content_assets.h"

#include "platform/json/json.h"
#include "platform/log/log.h"

namespace fallwise {

namespace {

using fw::Json;

std::optional<Json> parseJson(std::string_view text, std::string_view source) {
  fw::JsonResult r = Json::parse(text, source);
  if (!r) {
    // The error begins with the source's name; say it once.
    std::string_view why = r.error;
    // The strict size comparison guarantees one more character after the name, so removing size +
    // 1 (the name and its separator) cannot run past the end of the error text.
    if (why.size() > source.size() && why.substr(0, source.size()) == source) why.remove_prefix(source.size() + 1);
    fw::Log::format("{0}: not valid JSON ({1})", source, why);
    return std::nullopt;
  }
  return r.value;
}

std::optional<int> asInt(const Json& j) {
  if (j.isInt()) return j.asInt();
  return std::nullopt;
}

// None stands for both an absent field and one of another type; an empty text is still a value, so
// callers that need content test for it themselves.
std::optional<std::string> textField(const Json& obj, const char* key) {
  Json v = obj[key];
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

}  // namespace

std::optional<LevelCatalogue> LevelCatalogue::parse(std::string_view text,
                                                    std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  Json list = (*json)["LevelsProduction"];
  if (!list.isArray()) {
    fw::Log::format("{0}: no \"LevelsProduction\" array", source);
    return std::nullopt;
  }
  LevelCatalogue cat;
  for (size_t i = 0; i < list.size(); ++i) {
    Json item = list[i];
    if (item.isString() && !item.asString().empty()) {
      cat.levels.push_back(item.asString());
    } else {
      fw::Log::format("{0}: \"LevelsProduction\" item {1} is not a level name", source, i);
      // The slot is filled even for a bad item, because a level is known by its position: ["A", 5,
      // "B"] gives "A", "", "B", and "B" keeps index 2. Dropping the item would shift the later
      // levels against saved progress.
      cat.levels.emplace_back();
    }
  }
  return cat;
}

std::optional<std::string> LevelCatalogue::entry(int i) const {
  if (i < 0 || i >= size() || levels[size_t(i)].empty()) return std::nullopt;
  return levels[size_t(i)];
}

std::optional<int> LevelCatalogue::indexOfScene(std::string_view sceneName) const {
  for (int i = 0; i < size(); ++i) {
    const std::string& e = levels[size_t(i)];
    // Without this skip an empty slot would match an empty scene name, or the bare folder prefix.
    if (e.empty()) continue;
    if (sceneName == e || sceneName == std::string(LEVELS_FOLDER) + e) return i;
  }
  return std::nullopt;
}

std::optional<std::string> LevelCatalogue::sceneOf(int i) const {
  auto e = entry(i);
  if (!e) return std::nullopt;
  return std::string(LEVELS_FOLDER) + *e;
}

// The end of the game is decided by LAST_LEVEL, not by the catalogue's size: 15 leads to entry 16,
// while 16 gives "ComingSoon" even if the list goes on. A gap at i + 1 answers none; it is not
// skipped in favour of a later level.
std::optional<std::string> LevelCatalogue::sceneAfter(int i) const {
  if (i >= LAST_LEVEL) return std::string(COMING_SOON);
  return sceneOf(i + 1);
}

// Cuts at the last slash, so "a/b/X" gives "X"; a name without a slash comes back whole, and one
// ending in a slash gives an empty text.
std::string LevelCatalogue::plainName(std::string_view sceneName) {
  auto slash = sceneName.rfind('/');
  return std::string(slash == std::string_view::npos ? sceneName : sceneName.substr(slash + 1));
}

std::optional<LocalSettings::PersMap> readCharacterUnlockMap(std::string_view text,
                                                             std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->isObject()) {
    fw::Log::format("{0}: not a JSON object", source);
    return std::nullopt;
  }
  LocalSettings::PersMap map;
  const std::pair<const char*, std::optional<int>*> fields[] = {
      {"boy", &map.boy}, {"girl", &map.girl}, {"fat", &map.fat}, {"captain", &map.captain}};
  // Each pair ties a JSON key to the field it fills, so one loop serves all four. A missing key
  // and a value of the wrong type both leave the field empty and end in the same log line.
  for (auto& [key, out] : fields) {
    if (json->contains(key)) *out = asInt((*json)[key]);
    if (!*out) fw::Log::format("{0}: \"{1}\" is not a whole number, that character stays locked",
                               source, key);
  }
  return map;
}

std::optional<ComicsSchedule> readComicsSchedule(std::string_view text, std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->isArray()) {
    fw::Log::format("{0}: not a JSON array", source);
    return std::nullopt;
  }
  ComicsSchedule schedule;
  for (size_t i = 0; i < json->size(); ++i) {
    Json item = (*json)[i];
    if (!item.isObject()) {
      fw::Log::format("{0}: item {1} is not an object, skipped", source, i);
      continue;
    }
    auto name = textField(item, "name");
    // The mere presence of "before" picks the direction, whatever its value. An item with
    // "before": 5 and "after": "X" is therefore skipped, not read as an after-entry.
    bool before = item.contains("before");
    auto level = textField(item, before ? "before" : "after");
    if (!name || name->empty() || !level || level->empty()) {
      fw::Log::format("{0}: item {1} needs text fields \"name\" and \"{2}\", skipped", source, i,
                      before ? "before" : "after");
      continue;
    }
    auto& map = before ? schedule.beforeLevels : schedule.afterLevels;
    // emplace leaves an existing entry alone and reports false, which is how the first item for a
    // level wins. The two directions have separate maps, so one level name may appear once in
    // each.
    if (!map.emplace(*level, *name).second)
      fw::Log::format("{0}: item {1} names \"{2}\" {3} a second time, skipped", source, i, *level,
                      before ? "before" : "after");
  }
  return schedule;
}

std::optional<GameSettings> readGameSettings(std::string_view text, std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->isObject()) {
    fw::Log::format("{0}: not a JSON object", source);
    return std::nullopt;
  }
  GameSettings settings;
  const std::pair<const char*, std::string*> fields[] = {
      {"statsUrl", &settings.statsUrl}, {"statsTestUrl", &settings.statsTestUrl}, {"socialAppId", &settings.socialAppId}};
  for (auto& [key, out] : fields) {
    // An empty text counts as present: it is stored without a log line, and a caller can't tell it
    // from a missing setting.
    if (auto v = textField(*json, key)) *out = *v;
    else fw::Log::format("{0}: no text setting \"{1}\"", source, key);
  }
  // Missing links cost only a log line; the settings read so far are still returned.
  Json links = (*json)["storeLinks"];
  if (links.isObject()) {
    for (const std::string& key : links.keys()) {
      if (auto v = textField(links, key.c_str())) settings.storeLinks[key] = *v;
      else fw::Log::format("{0}: store link \"{1}\" is not a text, skipped", source, key);
    }
  } else {
    fw::Log::format("{0}: no \"storeLinks\" object", source);
  }
  return settings;
}

}  // namespace fallwise
