/*
 * Hands out the state installed last, or a fallback built on first use, while each installation
 * remembers the one it replaced.
 */
#include "core/game_state.h"

namespace fallwise {

namespace {
GameState* installed = nullptr;
}  // namespace

GameState& GameState::current() {
  if (installed) return *installed;
  static GameState fallback;
  return fallback;
}

GameState::Installed::Installed(GameState& s) : previous_(installed) { installed = &s; }
// Installations must end in reverse order to restore correctly.
GameState::Installed::~Installed() { installed = previous_; }

LocalSettings& localSettings() { return GameState::current().settings; }
Translator& translator() { return GameState::current().translator; }
ComicsScheduler& comicsScheduler() { return GameState::current().comics; }

}  // namespace fallwise
