#pragma once
// Which comics plays before and after a level, and the scene that must follow the running
// comics. Loaded once at start-up from the comics schedule (data/comics.json). The live one is
// part of the game's state (core/game_state.h): comicsScheduler().
#include <map>
#include <optional>
#include <string>

namespace fallwise {

class ComicsScheduler {
 public:
  // catalogue entry -> comics name played before that level
  std::map<std::string, std::string> beforeLevels;
  // level scene name -> comics name played after that level
  std::map<std::string, std::string> afterLevels;
  // The scene to load when the running comics ends; empty for none. Written by whoever starts a
  // comics, read by the comics player.
  std::string loadAfterComics;

  bool inited() const { return inited_; }

  // Loads the schedule from its JSON text with readComicsSchedule (progress/content_assets.h):
  // objects with "before" go to beforeLevels, every other object to afterLevels. Malformed text
  // leaves both maps empty; every entry that cannot be used is logged.
  void init(const std::string& raw);
  // The comics name before a level (catalogue entry), or none.
  std::optional<std::string> showBefore(const std::string& name) const;
  // The comics name after a level (level scene name), or none.
  std::optional<std::string> showAfter(const std::string& name) const;

 private:
  bool inited_ = false;
};

// The running game's comics schedule (that of GameState::current()).
ComicsScheduler& comicsScheduler();

}  // namespace fallwise
