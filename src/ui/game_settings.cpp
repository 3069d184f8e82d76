/*
 * Keeps one parsed copy of the settings for the whole program and reads the file again only when
 * the asset root has changed or the copy was reset.
 */
#include "ui/game_settings.h"

#include <optional>

#include "platform/log/log.h"
#include "platform/scene/resources.h"

namespace fallwise {

namespace {
struct Cached {
  std::string root;  // the asset folder the settings were read from
  std::optional<GameSettings> settings;
};
Cached& cached() {
  static Cached c;
  return c;
}
}  // namespace

const GameSettings& gameSettings() {
  Cached& c = cached();
  if (!c.settings || c.root != fw::Resources::root()) {
    c.root = fw::Resources::root();
    const char* file = "data/settings.json";
    try {
      c.settings = readGameSettings(fw::Resources::readText(file), fw::Resources::path(file));
    } catch (const fw::LoadError& e) {
      fw::Log::error(e.what());
      c.settings.reset();
    }
    // Defaults are stored after a failed read too, so later calls for the same root neither retry
    // the file nor log again.
    if (!c.settings) c.settings = GameSettings{};
  }
  return *c.settings;
}

void resetGameSettingsForTests() { cached() = Cached{}; }

}  // namespace fallwise
