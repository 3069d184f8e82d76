/*
 * Keeps the player's progress in memory and moves it to and from the key-value store. load() fills
 * the fields once per run, guarded by the loaded flag; changes then stay in memory until save()
 * writes them all. The unlocked-level table travels as one text through formatZones() and
 * parseZones(), which must stay mirror images of each other. Character availability is not stored:
 * isPersAllow() works it out from the unlock map given to load() and the levels open in zone 0.
 */
#include "progress/local_settings.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "platform/log/log.h"
#include "platform/storage/kv_store.h"
#include "platform/time/time.h"
#include "platform/util/text_format.h"

namespace fallwise {

namespace {

using Kind = fw::KeyValueStore::Kind;

bool hasKey(const std::string& k) { return fw::Prefs::hasKey(k); }
// None unless the key holds an integer in the int range.
std::optional<int> readInt(const std::string& k) {
  if (fw::Prefs::kind(k) != Kind::Int) return std::nullopt;
  std::int64_t v = fw::Prefs::store().getInt64(k);
  // The store hands out 64-bit values; the range is checked before narrowing, since a cast alone
  // would turn a too-large number into a different, plausible one.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return int(v);
}
std::optional<std::string> readText(const std::string& k) {
  if (fw::Prefs::kind(k) != Kind::Text) return std::nullopt;
  return fw::Prefs::getString(k);
}

// Empty pieces are kept, so n separators give n + 1 pieces and an empty text gives one empty
// piece. parseZones() relies on this to tell "1:" (two pieces) from "1" (one). The pieces are
// views into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

std::optional<int> parseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole piece must be a number: from_chars stops at the first foreign character, so "12x"
  // would otherwise pass as 12. Overflow is reported through ec, and a leading plus or space is
  // refused too.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// An integer key: absent leaves the field alone; a stored value that is not an integer is
// treated as absent and logged.
std::optional<int> loadInt(const char* key) {
  if (!hasKey(key)) return std::nullopt;
  auto v = readInt(key);
  if (!v) fw::Log::format("PROGRESS: stored \"{0}\" is not an integer, ignored", key);
  return v;
}

}  // namespace

// Zones are joined by "|", a zone and its levels by ":", levels by "," and a level and its flag by
// ".". Zone 0 with level 0 open and level 1 closed, plus an empty zone 1, gives "0:0.1,1.0|1:".
// The maps are ordered, so equal tables give equal texts.
std::string LocalSettings::formatZones(const ZoneTable& zones) {
  std::string text;
  bool firstZone = true;
  for (auto& [zone, levels] : zones) {
    std::string entries;
    bool firstLevel = true;
    for (auto& [level, open] : levels) {
      entries = firstLevel ? fw::format("{0}.{1}", level, open ? 1 : 0)
                           : fw::format("{0},{1}.{2}", entries, level, open ? 1 : 0);
      firstLevel = false;
    }
    text = firstZone ? fw::format("{0}:{1}", zone, entries)
                     : fw::format("{0}|{1}:{2}", text, zone, entries);
    firstZone = false;
  }
  return text;
}

// All or nothing: one malformed piece, even the empty record after a trailing "|", rejects the
// whole text, so a half-read table is not taken for progress. If a zone or a level is repeated,
// the last one counts.
std::optional<LocalSettings::ZoneTable> LocalSettings::parseZones(std::string_view text) {
  ZoneTable zones;
  if (text.empty()) return zones;  // what an empty table writes
  for (auto record : split(text, '|')) {
    auto parts = split(record, ':');
    if (parts.size() != 2) return std::nullopt;
    auto zone = parseInt(parts[0]);
    if (!zone) return std::nullopt;
    std::map<int, bool> levels;
    if (!parts[1].empty()) {  // a zone without entries writes "z:"
      for (auto entry : split(parts[1], ',')) {
        auto kv = split(entry, '.');
        if (kv.size() != 2) return std::nullopt;
        auto level = parseInt(kv[0]);
        auto value = parseInt(kv[1]);
        if (!level || !value) return std::nullopt;
        // Only 1 means open; any other integer is accepted and read as closed.
        levels[*level] = *value == 1;
      }
    }
    zones[*zone] = std::move(levels);
  }
  return zones;
}

// The flag is set on the first call, so a later call does nothing, and an unlock map passed only
// then is ignored. The first call has to bring the map.
void LocalSettings::load(const std::optional<PersMap>& persMap) {
  if (loaded) return;
  loaded = true;

  if (auto v = loadInt(REG_TIME)) regTime = *v;
  // A negative value means no registration time yet, so the current time is taken. It reaches the
  // store only with the next save().
  if (regTime < 0) regTime = int(fw::Time::utcNowSeconds());

  if (auto v = loadInt(LAST_STAGE)) lastStage = *v;
  if (auto v = loadInt(IMMORTAL_CHEAT)) immortalCheat = *v == 1;
  if (auto v = loadInt(PLAYER_TYPE)) playerType = PlayerType(*v);
  if (auto v = loadInt(IS_NEW_USER)) newUserFlag = *v == 1;
  if (auto v = loadInt(FIRST_IN)) firstIn = *v == 1;

  std::optional<ZoneTable> stored;
  if (hasKey(ZONES)) {
    auto text = readText(ZONES);
    if (text) stored = parseZones(*text);
    if (!stored) {
      // Left in the store untouched; the text goes to the log so it is never lost.
      std::string shown = text ? text->substr(0, 200) : std::string("(not a text)");
      fw::Log::format("PROGRESS: stored \"{0}\" is not in the zones format, ignored: {1}", ZONES,
                      shown);
    }
  }
  if (stored) {
    for (auto& [zone, levels] : *stored) openedLevels[zone] = std::move(levels);
  } else {
    openedLevels[0] = {};
  }
  // Comes after the stored table is merged, so even a stored "0:0.0" can't lock the first level
  // and leave nothing to play.
  openedLevels[0][0] = true;

  if (persMap) {
    const std::pair<PlayerType, const std::optional<int>*> fields[] = {
        {PlayerType::Man, &persMap->boy},
        {PlayerType::Girl, &persMap->girl},
        {PlayerType::Fat, &persMap->fat},
        {PlayerType::Captain, &persMap->captain}};
    for (auto& [pt, level] : fields)
      if (*level) persOpenMap[int(pt)] = **level;
  }
}

// Flags are written as the integers 1 and 0 because load() reads them through loadInt() and
// compares with 1. The checkpoint, the visited and restarted flags and the language are not
// written.
void LocalSettings::save() {
  fw::Prefs::setInt(IMMORTAL_CHEAT, immortalCheat ? 1 : 0);
  fw::Prefs::setInt(PLAYER_TYPE, int(playerType));
  fw::Prefs::setInt(IS_NEW_USER, newUserFlag ? 1 : 0);
  fw::Prefs::setInt(REG_TIME, regTime);
  fw::Prefs::setInt(LAST_STAGE, lastStage);
  fw::Prefs::setInt(FIRST_IN, firstIn ? 1 : 0);
  fw::Prefs::setString(ZONES, formatZones(openedLevels));
  fw::Prefs::flush();
}

void LocalSettings::reset() {
  for (const char* key :
       {IMMORTAL_CHEAT, PLAYER_TYPE, ZONES, IS_NEW_USER, REG_TIME, LAST_STAGE, FIRST_IN})
    fw::Prefs::deleteKey(key);
  fw::Prefs::flush();
  visited = false;
  // Must be cleared before load() below, which would otherwise return at once. persOpenMap is left
  // as it is, so the characters keep their unlock levels although no map is passed.
  loaded = false;
  levelSave.reset();
  restartedLevel = false;
  load();
}

// Looks up with find, since operator[] would add an entry for each level asked about and save()
// would then write it.
bool LocalSettings::allowLevel(int z, int l) {
  auto zone = openedLevels.find(z);
  if (zone == openedLevels.end()) return false;
  auto level = zone->second.find(l);
  return level != zone->second.end() && level->second;
}

void LocalSettings::setAllowLevel(int z, int l, bool v) { openedLevels[z][l] = v; }

// With "boy" at 3, Man becomes available once level 3 of zone 0 is open. A character without an
// entry in the map stays locked.
bool LocalSettings::isPersAllow(PlayerType pt) {
  auto it = persOpenMap.find(int(pt));
  return it != persOpenMap.end() && allowLevel(0, it->second);
}

int LocalSettings::allowLevelCount() {
  int n = 0;
  for (auto& [zone, levels] : openedLevels)
    for (auto& [level, open] : levels) n += open ? 1 : 0;
  return n;
}

// Answers true once and clears the flag, so the first caller uses up the answer. Without a save()
// afterwards the next run can answer true again.
bool LocalSettings::getNewUser() {
  if (!newUserFlag) return false;
  newUserFlag = false;
  return true;
}

}  // namespace fallwise
