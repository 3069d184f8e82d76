#pragma once
// data/settings.json, read once per asset folder through readGameSettings.
#include "progress/content_assets.h"

namespace fallwise {

// The settings of the running asset folder; all empty when the file is missing or malformed
// (logged once).
const GameSettings& gameSettings();
void resetGameSettingsForTests();

}  // namespace fallwise
