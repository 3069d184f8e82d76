#pragma once
// Saved progress and run state, one part of the game's state (core/game_state.h); reach the live
// one with localSettings(). Part of it is kept in the key-value store under seven keys; the
// unlocked-level table is kept there as one text value (the zones value, see formatZones /
// parseZones).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/enum_names.h"

namespace fallwise {

class LocalSettings {
 public:
  enum class PlayerType : int { Man = 0, Girl = 1, Fat = 2, Captain = 3 };

  // Base record of an in-level checkpoint; savers derive their own records from it.
  struct LevelSave {
    virtual ~LevelSave() = default;
    std::string levelName;
  };

  // Parsed character unlock map: level index whose unlocking makes each character available.
  // A field the asset lacks stays empty and that character gets no entry.
  struct PersMap {
    std::optional<int> boy, girl, fat, captain;
  };

  using ZoneTable = std::map<int, std::map<int, bool>>;

  // Store keys.
  static constexpr const char* IMMORTAL_CHEAT = "immch";
  static constexpr const char* PLAYER_TYPE = "playertype";
  static constexpr const char* ZONES = "zones";
  static constexpr const char* IS_NEW_USER = "isnewuser";
  static constexpr const char* REG_TIME = "regtime";
  static constexpr const char* LAST_STAGE = "laststage";
  static constexpr const char* FIRST_IN = "firstin";

  // Language code of the system language table; the one value the game tests for.
  static constexpr int LANG_RUSSIAN = 30;

  bool immortalCheat = false;
  PlayerType playerType = PlayerType::Man;
  int regTime = -1;
  int lastStage = 0;
  bool firstIn = true;
  int lang = 0;
  std::shared_ptr<LevelSave> levelSave;
  bool restartedLevel = false;
  bool visited = false;
  ZoneTable openedLevels;
  bool loaded = false;
  std::map<int, int> persOpenMap;  // PlayerType value -> level index of zone 0
  bool newUserFlag = true;

  // Loads the stored keys once per run; the unlock map (when given) is entered then.
  void load(const std::optional<PersMap>& persMap = std::nullopt);
  // Writes every stored key and flushes.
  void save();
  // Deletes stored progress and reloads (without an unlock map).
  void reset();

  bool allowLevel(int z, int l);
  void setAllowLevel(int z, int l, bool v);
  bool isPersAllow(PlayerType pt);
  int allowLevelCount();
  bool getNewUser();

  // The zones text format; parseZones answers none for text not in the format.
  static std::string formatZones(const ZoneTable& zones);
  static std::optional<ZoneTable> parseZones(std::string_view text);
};

// The running game's settings (those of GameState::current()).
LocalSettings& localSettings();

}  // namespace fallwise

FW_ENUM(fallwise::LocalSettings::PlayerType, Man, Girl, Fat, Captain)
