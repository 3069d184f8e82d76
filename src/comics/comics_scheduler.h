#pragma once
// Which comics plays before and after a level, and the scene that must follow the running
// comics. Loaded once at start-up from the comics schedule (data/comics.json).
#include <map>
#include <optional>
#include <string>

namespace fallwise {

class ComicsScheduler {
 public:
  // catalogue entry -> comics name played before that level
  static inline std::map<std::string, std::string> beforeLevels;
  // level scene name -> comics name played after that level
  static inline std::map<std::string, std::string> afterLevels;
  // The scene to load when the running comics ends; empty for none. Written by whoever starts a
  // comics, read by the comics player.
  static inline std::string loadAfterComics;

  static bool inited() { return inited_; }

  // Loads the schedule from its JSON text with readComicsSchedule (progress/content_assets.h):
  // objects with "before" go to beforeLevels, every other object to afterLevels. Malformed text
  // leaves both maps empty; every entry that cannot be used is logged.
  static void init(const std::string& raw);
  // The comics name before a level (catalogue entry), or none.
  static std::optional<std::string> showBefore(const std::string& name);
  // The comics name after a level (level scene name), or none.
  static std::optional<std::string> showAfter(const std::string& name);

  static void resetForTests();

 private:
  static inline bool inited_ = false;
};

}  // namespace fallwise
