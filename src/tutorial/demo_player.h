#pragma once
// "Show me": the level restarts and plays its recorded solution for the current character as a
// demonstration. Before each swipe a hand hint shows it about half a second ahead, and a banner
// says that this is a demonstration. Any tap or key (Escape too) ends it and restarts the level
// for the player. A demonstration's win unlocks, saves and reports nothing (the level manager
// and its reporter are told), and its win menu offers only Restart and Menu.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/level_manager.h"
#include "platform/input/input_script.h"
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"
#include "progress/local_settings.h"

namespace fallwise {

class DemoPlayer : public fw::Component {
  FW_COMPONENT(DemoPlayer)
 public:
  // Frames between a hint's appearance and its swipe; the hint itself waits START_DELAY first.
  static constexpr int HINT_LEAD_FRAMES = 60;

  // The running level's solution for the current character (path under the assets), if any.
  static std::optional<std::string> solutionFor(const LevelManager& lm);
  // Restarts lm's level as a demonstration; false (and nothing done) when it has no solution.
  static bool start(LevelManager& lm);
  // Called by the level manager's start-up: true when this start is a requested demonstration,
  // which then runs on lm's object.
  static bool claim(LevelManager& lm);

  // Run-time state, visible for tests.
  bool playing = false;  // until the player takes over or the level ends

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  struct Move {
    uint64_t frame;
    LevelManager::Direction dir;
  };
  void frame();  // the engine hook, before the frame's updates
  void endForPlayer();
  void showHint(LevelManager::Direction dir);
  void fixWinMenu();

  DemoRequest request_;
  std::unique_ptr<fw::ScriptPlayer> player_;
  std::vector<Move> moves_;
  size_t nextHint_ = 0;
  fw::Ref<fw::GameObject> hint_;
  fw::Ref<fw::GameObject> banner_;
  int hookId_ = 0;
  bool winMenuFixed_ = false;
};

// The "Show me" button of the pause and fail menus: hidden when the level has no solution for
// the current character; click starts the demonstration.
class DemoButton : public fw::Component {
  FW_COMPONENT(DemoButton)
 public:
  void onEnable() override;
  void click();
};

}  // namespace fallwise
