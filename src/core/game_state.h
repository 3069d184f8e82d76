#pragma once
// The game's state that outlives a scene: saved progress and run flags (with the level
// checkpoint), the active text table, the comics schedule, the loading screen's target and
// capture, the scene that follows the character announcement, and a requested demonstration.
//
// The application makes one and installs it for the whole run (app/services); each test gets a
// fresh one, so nothing carries over from one test to the next. Game code reaches the installed
// one through gameState() or the shorthands localSettings(), translator(), comicsScheduler().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comics/comics_scheduler.h"
#include "progress/local_settings.h"
#include "progress/user_settings.h"
#include "ui/translator.h"

namespace fw {
class Image;
}

namespace fallwise {

// The frame left behind (its pixels as drawn) and the scene the loading screen goes on to.
struct SceneTransition {
  std::shared_ptr<const fw::Image> lastFrame;
  std::string sceneToLoad;
};

// A "Show me" demonstration asked for, waiting for its level to start again.
struct DemoRequest {
  std::string scene, solution;
  std::shared_ptr<LocalSettings::LevelSave> checkpoint;  // set aside while the demo runs
};

struct GameState {
  LocalSettings settings;  // progress, run flags and the checkpoint (settings.levelSave)
  UserSettings options;    // the player's settings (sound, screen, language, statistics, keys)
  bool noStats = false;    // --no-stats: nothing is sent in this run, whatever options say
  Translator translator;
  ComicsScheduler comics;
  SceneTransition loading;
  std::string afterPersMessage;  // where the character announcement goes; set by the comics player
  int nextGooId = 0;             // goo blobs are numbered over the whole run
  std::optional<DemoRequest> pendingDemo;
  bool startedUp = false;  // the start scene's start-up ran (coming back to it does not redo it)

  // The installed state. With none installed (a tool that never set one up) a built-in one
  // answers, so no path crashes.
  static GameState& current();

  // Installs a state for its own lifetime and puts back the one before.
  class Installed {
   public:
    explicit Installed(GameState& s);
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

   private:
    GameState* previous_;
  };
};

inline GameState& gameState() { return GameState::current(); }

}  // namespace fallwise
