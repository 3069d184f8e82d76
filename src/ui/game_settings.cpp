#include "ui/game_settings.h"

#include <optional>

#include "platform/log/log.h"
#include "platform/scene/resources.h"

namespace fallwise {

namespace {
std::optional<nlohmann::json>& cached() {
  static std::optional<nlohmann::json> s;
  return s;
}
}  // namespace

const nlohmann::json& gameSettings() {
  auto& c = cached();
  if (!c) {
    c = nlohmann::json::object();
    try {
      auto j = nlohmann::json::parse(fw::Resources::readText("data/settings.json"));
      if (j.is_object()) c = std::move(j);
      else fw::Log::error(fw::Resources::path("data/settings.json") + ": not a JSON object");
    } catch (const std::exception& e) {
      fw::Log::error(std::string(e.what()));
    }
  }
  return *c;
}

std::string settingText(const std::string& key) {
  const auto& s = gameSettings();
  auto it = s.find(key);
  return (it != s.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

void resetGameSettingsForTests() { cached().reset(); }

}  // namespace fallwise
