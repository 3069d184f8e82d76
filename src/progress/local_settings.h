#pragma once
// Process-wide progress and run state. Part of it is kept in the key-value store under seven
// keys; the unlocked-level table is kept there as one text value (the zones value, see
// formatZones / parseZones).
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

  static inline bool immortalCheat = false;
  static inline PlayerType playerType = PlayerType::Man;
  static inline int regTime = -1;
  static inline int lastStage = 0;
  static inline bool firstIn = true;
  static inline int lang = 0;
  static inline std::shared_ptr<LevelSave> levelSave;
  static inline bool restartedLevel = false;
  static inline bool visited = false;
  static inline ZoneTable openedLevels;
  static inline bool loaded = false;
  static inline std::map<int, int> persOpenMap;  // PlayerType value -> level index of zone 0
  static inline bool newUserFlag = true;

  // Loads the stored keys once per run; the unlock map (when given) is entered then.
  static void load(const std::optional<PersMap>& persMap = std::nullopt);
  // Writes every stored key and flushes.
  static void save();
  // Deletes stored progress and reloads (without an unlock map).
  static void reset();

  static bool allowLevel(int z, int l);
  static void setAllowLevel(int z, int l, bool v);
  static bool isPersAllow(PlayerType pt);
  static int allowLevelCount();
  static bool getNewUser();

  // The zones text format; parseZones answers none for text not in the format.
  static std::string formatZones(const ZoneTable& zones);
  static std::optional<ZoneTable> parseZones(std::string_view text);

  // Every field back to its program-start value (the store is left alone).
  static void resetForTests();
};

}  // namespace fallwise

FW_ENUM(fallwise::LocalSettings::PlayerType, Man, Girl, Fat, Captain)
