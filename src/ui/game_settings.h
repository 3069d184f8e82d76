#pragma once
// data/settings.json: statistics addresses, the social application id, store links.
#include <string>

#include <nlohmann/json.hpp>

namespace fallwise {

// The parsed settings; an empty object when the file is missing or malformed (logged once).
const nlohmann::json& gameSettings();
std::string settingText(const std::string& key);
void resetGameSettingsForTests();

}  // namespace fallwise
