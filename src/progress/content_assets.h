#pragma once
// Readers of the content assets in assets/data/: the level catalogue (levels.json), the character
// unlock map (characters.json), the comics schedule (comics.json) and the game's settings
// (settings.json). Each reader takes the asset's JSON text, never fails, and logs one line per
// fault it finds ("source" names the asset in those lines). They are the only parsers of these
// files.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/local_settings.h"

namespace fallwise {

class LevelCatalogue {
 public:
  // The fixed number of levels: index LAST_LEVEL is followed by the coming-soon screen.
  static constexpr int LAST_LEVEL = 16;
  static constexpr const char* LEVELS_FOLDER = "LevelsProduction/";
  static constexpr const char* COMING_SOON = "ComingSoon";

  // The "LevelsProduction" array in play order; non-text items are kept as empty entries so
  // indices stay put.
  std::vector<std::string> levels;

  // None when the text is not JSON or has no "LevelsProduction" array.
  static std::optional<LevelCatalogue> parse(std::string_view text,
                                             std::string_view source = "levels.json");

  int size() const { return int(levels.size()); }
  // Entry i, or none when out of range or empty.
  std::optional<std::string> entry(int i) const;
  // Index of the first entry whose "LevelsProduction/"+entry or plain entry equals sceneName;
  // none without a match.
  std::optional<int> indexOfScene(std::string_view sceneName) const;
  // "LevelsProduction/" + entry i, or none.
  std::optional<std::string> sceneOf(int i) const;
  // The scene after level i: "ComingSoon" from LAST_LEVEL on, else the scene of entry i + 1
  // (none when the catalogue has no such entry).
  std::optional<std::string> sceneAfter(int i) const;

  // "LevelsProduction/X" -> "X"; the last part of any scene name.
  static std::string plainName(std::string_view sceneName);
};

// The character unlock map: integer fields "boy", "girl", "fat", "captain". None when the text is
// not a JSON object; a missing or non-integer field stays empty (logged).
std::optional<LocalSettings::PersMap> readCharacterUnlockMap(std::string_view text,
                                                             std::string_view source =
                                                                 "characters.json");

// The comics schedule, parsed: catalogue entry -> comics before it, level scene name -> comics
// after it.
struct ComicsSchedule {
  std::map<std::string, std::string> beforeLevels;
  std::map<std::string, std::string> afterLevels;
};

// None when the text is not a JSON array. An object with a text "before" is a before-entry
// (its "after" ignored), any other object needs a text "after". Objects without a text "name"
// or without a level, and repeats of a level already named in the same direction (the first is
// kept), are skipped with a log line.
std::optional<ComicsSchedule> readComicsSchedule(std::string_view text,
                                                 std::string_view source = "comics.json");

// The game's settings: statistics addresses, the social application id, store links by platform
// family. A missing or non-text field stays empty and is logged.
struct GameSettings {
  std::string statsUrl;      // where statistics go in a release build
  std::string statsTestUrl;  // where they go in a development build
  std::string socialAppId;
  std::map<std::string, std::string> storeLinks;  // platform family ("Linux", "Android", ...) -> link
};

// None when the text is not a JSON object.
std::optional<GameSettings> readGameSettings(std::string_view text, std::string_view source = "settings.json");

}  // namespace fallwise
