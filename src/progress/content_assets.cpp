#include "progress/content_assets.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace fallwise {

namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> parseJson(std::string_view text, std::string_view source) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    fw::Log::format("{0}: not valid JSON ({1})", source, e.what());
    return std::nullopt;
  }
}

std::optional<int> asInt(const Json& j) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
  }
  return std::nullopt;
}

const std::string* textField(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

std::optional<LevelCatalogue> LevelCatalogue::parse(std::string_view text,
                                                    std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  auto it = json->is_object() ? json->find("LevelsProduction") : json->end();
  if (it == json->end() || !it->is_array()) {
    fw::Log::format("{0}: no \"LevelsProduction\" array", source);
    return std::nullopt;
  }
  LevelCatalogue cat;
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& item = (*it)[i];
    if (item.is_string() && !item.get_ref<const std::string&>().empty()) {
      cat.levels.push_back(item.get<std::string>());
    } else {
      fw::Log::format("{0}: \"LevelsProduction\" item {1} is not a level name", source, i);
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

std::optional<std::string> LevelCatalogue::sceneAfter(int i) const {
  if (i >= LAST_LEVEL) return std::string(COMING_SOON);
  return sceneOf(i + 1);
}

std::string LevelCatalogue::plainName(std::string_view sceneName) {
  auto slash = sceneName.rfind('/');
  return std::string(slash == std::string_view::npos ? sceneName : sceneName.substr(slash + 1));
}

std::optional<LocalSettings::PersMap> readCharacterUnlockMap(std::string_view text,
                                                             std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->is_object()) {
    fw::Log::format("{0}: not a JSON object", source);
    return std::nullopt;
  }
  LocalSettings::PersMap map;
  const std::pair<const char*, std::optional<int>*> fields[] = {
      {"boy", &map.boy}, {"girl", &map.girl}, {"fat", &map.fat}, {"captain", &map.captain}};
  for (auto& [key, out] : fields) {
    auto it = json->find(key);
    if (it != json->end()) *out = asInt(*it);
    if (!*out) fw::Log::format("{0}: \"{1}\" is not a whole number, that character stays locked",
                               source, key);
  }
  return map;
}

std::optional<ComicsSchedule> readComicsSchedule(std::string_view text, std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->is_array()) {
    fw::Log::format("{0}: not a JSON array", source);
    return std::nullopt;
  }
  ComicsSchedule schedule;
  for (size_t i = 0; i < json->size(); ++i) {
    const Json& item = (*json)[i];
    if (!item.is_object()) {
      fw::Log::format("{0}: item {1} is not an object, skipped", source, i);
      continue;
    }
    const std::string* name = textField(item, "name");
    bool before = item.contains("before");
    const std::string* level = textField(item, before ? "before" : "after");
    if (!name || name->empty() || !level || level->empty()) {
      fw::Log::format("{0}: item {1} needs text fields \"name\" and \"{2}\", skipped", source, i,
                      before ? "before" : "after");
      continue;
    }
    auto& map = before ? schedule.beforeLevels : schedule.afterLevels;
    if (!map.emplace(*level, *name).second)
      fw::Log::format("{0}: item {1} names \"{2}\" {3} a second time, skipped", source, i, *level,
                      before ? "before" : "after");
  }
  return schedule;
}

std::optional<GameSettings> readGameSettings(std::string_view text, std::string_view source) {
  auto json = parseJson(text, source);
  if (!json) return std::nullopt;
  if (!json->is_object()) {
    fw::Log::format("{0}: not a JSON object", source);
    return std::nullopt;
  }
  GameSettings settings;
  const std::pair<const char*, std::string*> fields[] = {
      {"statsUrl", &settings.statsUrl}, {"statsTestUrl", &settings.statsTestUrl}, {"socialAppId", &settings.socialAppId}};
  for (auto& [key, out] : fields) {
    if (const std::string* v = textField(*json, key)) *out = *v;
    else fw::Log::format("{0}: no text setting \"{1}\"", source, key);
  }
  auto links = json->find("storeLinks");
  if (links != json->end() && links->is_object()) {
    for (auto it = links->begin(); it != links->end(); ++it) {
      if (it->is_string()) settings.storeLinks[it.key()] = it->get<std::string>();
      else fw::Log::format("{0}: store link \"{1}\" is not a text, skipped", source, it.key());
    }
  } else {
    fw::Log::format("{0}: no \"storeLinks\" object", source);
  }
  return settings;
}

}  // namespace fallwise
