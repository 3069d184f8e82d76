/*
 * Follows the player's progress between the one shared localSettings() object and the store file:
 * load fills memory from the store, the setters change memory only, and save writes it out. Most
 * tests prepare the store or memory, start a simulated run with nextRun, and check what came
 * through. The store has to be open before load or save, and is closed and reopened where a test
 * wants to see what really reached the file. The zones text format is also tested on its own,
 * without a store.
 */
#include "progress/local_settings.h"

#include <functional>

#include "platform/storage/kv_store.h"
#include "progress/content_assets.h"
#include "test_support.h"

namespace fallwise {
namespace {

// The store file is progress.db in a temporary data directory; each open reads it afresh.
class StoreFile {
 protected:
  void openStore() { ASSERT_TRUE(fw::Prefs::open(dir.path())); }
  void closeStore() { fw::Prefs::close(); }
  void clearStore() {
    // Flushed at once, so that the nextRun that follows, which reads the file again, does not find
    // the old keys.
    fw::Prefs::deleteAll();
    ASSERT_TRUE(fw::Prefs::flush());
  }
  // Values written as another program run would have left them.
  void storeInt(const std::string& key, int v) {
    // Flushed for the same reason: the value has to be in the file before the store is closed and
    // read again.
    fw::Prefs::setInt(key, v);
    ASSERT_TRUE(fw::Prefs::flush());
  }
  void storeText(const std::string& key, const std::string& v) {
    fw::Prefs::setString(key, v);
    ASSERT_TRUE(fw::Prefs::flush());
  }
  static bool storeHas(const std::string& key) { return fw::Prefs::hasKey(key); }
  // With one argument the name reads, with two it writes. The result is empty unless the key holds
  // an integer, so a value of another kind cannot pass for a number.
  static std::optional<int> storeInt(const std::string& key) {
    if (fw::Prefs::kind(key) != fw::KeyValueStore::Kind::Int) return std::nullopt;
    return fw::Prefs::getInt(key);
  }
  static std::optional<std::string> storeText(const std::string& key) {
    if (fw::Prefs::kind(key) != fw::KeyValueStore::Kind::Text) return std::nullopt;
    return fw::Prefs::getString(key);
  }

  // Belongs to the fixture, not to a run, so the file survives the close and reopen in nextRun.
  fwtest::TempDir dir;
};

class LocalSettingsTest : public fwtest::EngineTest, public StoreFile {
 protected:
  // Opens the store but does not load, because many tests first put values in the store or in
  // memory.
  void SetUp() override {
    EngineTest::SetUp();
    openStore();
  }
  void TearDown() override {
    // Closed while its directory still exists, since dir is deleted only with the fixture.
    closeStore();
    EngineTest::TearDown();
  }
  // A new run of the program on the same data directory: memory starts afresh, the store
  // file is read again.
  void nextRun(const std::optional<LocalSettings::PersMap>& map = shippedMap()) {
    closeStore();
    // Also clears the loaded flag; with that still set, the load below would do nothing and the
    // test would see the old run's values.
    fallwise::localSettings() = LocalSettings();
    openStore();
    fallwise::localSettings().load(map);
  }
  // The unlock levels of boy, girl, fat and captain, in that order, equal to those in the shipped
  // characters.json.
  static LocalSettings::PersMap shippedMap() { return {0, 3, 7, 11}; }

};

// The same keys that the save test below finds written; used to show that a store holds no
// progress.
const char* const kKeys[] = {"immch", "playertype", "zones", "isnewuser", "regtime", "laststage", "firstin"};

TEST_F(LocalSettingsTest, FirstRunWritesNothing) {
  // The registration time is taken from the clock during load, so it is checked against readings
  // on both sides and not against one exact second.
  int64_t before = fw::Time::utcNowSeconds();
  fallwise::localSettings().load(shippedMap());
  int64_t after = fw::Time::utcNowSeconds();
  EXPECT_GE(fallwise::localSettings().regTime, before);
  EXPECT_LE(fallwise::localSettings().regTime, after);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 1));
  EXPECT_EQ(fallwise::localSettings().allowLevelCount(), 1);
  EXPECT_TRUE(fallwise::localSettings().newUserFlag);
  EXPECT_TRUE(fallwise::localSettings().firstIn);
  EXPECT_FALSE(fallwise::localSettings().immortalCheat);
  EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Man);
  closeStore();
  openStore();
  // Even the new registration time is not stored, so until something is saved each start counts as
  // a first run.
  for (const char* key : kKeys) EXPECT_FALSE(storeHas(key)) << key;
}

TEST_F(LocalSettingsTest, LoadRunsOncePerRun) {
  fallwise::localSettings().load(shippedMap());
  // Changed behind the back of the loaded settings: a second read of the store would turn the
  // cheat on, and the map of fives would move the girl from 3 to 5.
  storeInt("immch", 1);
  fallwise::localSettings().load(LocalSettings::PersMap{5, 5, 5, 5});
  EXPECT_FALSE(fallwise::localSettings().immortalCheat);
  EXPECT_EQ(fallwise::localSettings().persOpenMap.at(int(LocalSettings::PlayerType::Girl)), 3);
}

TEST_F(LocalSettingsTest, EachWinSavesTheZonesValue) {
  fallwise::localSettings().load(shippedMap());
  for (int won : {0, 1}) {
    // A win opens the level after it: winning 0 opens 1 and winning 1 opens 2.
    fallwise::localSettings().setAllowLevel(0, won + 1, true);
    fallwise::localSettings().save();
  }
  closeStore();
  openStore();
  // Zone 0, then level.flag pairs. Level 0 was never set here; load opened it.
  EXPECT_EQ(storeText("zones"), "0:0.1,1.1,2.1");
  nextRun();
  EXPECT_EQ(fallwise::localSettings().allowLevelCount(), 3);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 2));
}

TEST_F(LocalSettingsTest, SaveWritesEveryKeyAndTheNextRunReadsThemBack) {
  fallwise::localSettings().load(shippedMap());
  fallwise::localSettings().immortalCheat = true;
  fallwise::localSettings().playerType = LocalSettings::PlayerType::Fat;
  fallwise::localSettings().regTime = 1700000000;
  fallwise::localSettings().lastStage = 4;
  fallwise::localSettings().firstIn = false;
  fallwise::localSettings().newUserFlag = false;
  fallwise::localSettings().setAllowLevel(0, 5, true);
  // Locking a level keeps its entry with the flag 0, which is why 6.0 appears in the text below.
  fallwise::localSettings().setAllowLevel(0, 6, false);
  fallwise::localSettings().setAllowLevel(2, 0, true);
  fallwise::localSettings().save();
  closeStore();
  openStore();
  EXPECT_EQ(storeInt("immch"), 1);
  // Character types are stored as their numbers: Fat is 2.
  EXPECT_EQ(storeInt("playertype"), 2);
  EXPECT_EQ(storeInt("isnewuser"), 0);
  EXPECT_EQ(storeInt("regtime"), 1700000000);
  EXPECT_EQ(storeInt("laststage"), 4);
  EXPECT_EQ(storeInt("firstin"), 0);
  // Records are joined by a bar. Zone 0 holds level 0 from load, 5 open and 6 locked; zone 2 holds
  // its level 0.
  EXPECT_EQ(storeText("zones"), "0:0.1,5.1,6.0|2:0.1");
  nextRun();
  EXPECT_TRUE(fallwise::localSettings().immortalCheat);
  EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Fat);
  EXPECT_EQ(fallwise::localSettings().regTime, 1700000000);
  EXPECT_EQ(fallwise::localSettings().lastStage, 4);
  EXPECT_FALSE(fallwise::localSettings().firstIn);
  EXPECT_FALSE(fallwise::localSettings().newUserFlag);
  EXPECT_EQ(fallwise::localSettings().openedLevels,
            (LocalSettings::ZoneTable{{0, {{0, true}, {5, true}, {6, false}}}, {2, {{0, true}}}}));
}

// One stored key at a time, in a fresh store.
TEST_F(LocalSettingsTest, StoredValuesAsRead) {
  // The checks are functions because they must look at the settings after nextRun has replaced
  // them. The odd values show how flags are read: a stored 2 does not turn the cheat on, and a 7
  // does not make a new user.
  struct Case {
    const char* key;
    int value;
    std::function<bool()> check;
  } cases[] = {
      {"immch", 1, [] { return fallwise::localSettings().immortalCheat; }},
      {"immch", 2, [] { return !fallwise::localSettings().immortalCheat; }},
      {"isnewuser", 0, [] { return !fallwise::localSettings().newUserFlag; }},
      {"isnewuser", 7, [] { return !fallwise::localSettings().newUserFlag; }},
      {"firstin", 0, [] { return !fallwise::localSettings().firstIn; }},
      {"firstin", 1, [] { return fallwise::localSettings().firstIn; }},
      {"playertype", 3, [] { return fallwise::localSettings().playerType == LocalSettings::PlayerType::Captain; }},
      {"playertype", 9, [] { return int(fallwise::localSettings().playerType) == 9; }},  // no range check
      {"laststage", 5, [] { return fallwise::localSettings().lastStage == 5; }},
      {"regtime", 12345, [] { return fallwise::localSettings().regTime == 12345; }},
      {"regtime", -5, [] { return fallwise::localSettings().regTime > 1600000000; }},  // replaced by now
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " = " << c.value);
    // Otherwise the key of an earlier case would still be there and be loaded too.
    clearStore();
    storeInt(c.key, c.value);
    nextRun();
    EXPECT_TRUE(c.check());
  }
}

TEST_F(LocalSettingsTest, LevelZeroIsUnlockedWhateverWasStored) {
  // The stored text locks level 0, but load opens it again, so a player has a level to start with.
  storeText("zones", "0:0.0");
  nextRun();
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_EQ(fallwise::localSettings().allowLevelCount(), 1);
}

TEST_F(LocalSettingsTest, StoredZonesReplaceOnlyTheirOwnZones) {
  // Only zone 1 is stored. The merge goes zone by zone, so zones 3 and 0, filled in memory below,
  // are left alone, and level 0 of zone 0 is opened in addition.
  storeText("zones", "1:4.1");
  fallwise::localSettings().setAllowLevel(3, 2, true);  // in memory before the load
  fallwise::localSettings().setAllowLevel(0, 9, true);
  fallwise::localSettings().load(shippedMap());
  EXPECT_TRUE(fallwise::localSettings().allowLevel(1, 4));
  EXPECT_TRUE(fallwise::localSettings().allowLevel(3, 2));
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 9)) << "zone 0 was not in the stored value";
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
}

TEST_F(LocalSettingsTest, CharacterAvailability) {
  fallwise::localSettings().load(shippedMap());
  // The man's unlock level is 0, which load opens; the girl's is 3, still closed.
  EXPECT_TRUE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Man));
  EXPECT_FALSE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Girl));
  // Winning level 2 unlocks level 3, which is the girl's.
  fallwise::localSettings().setAllowLevel(0, 3, true);
  EXPECT_TRUE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Girl));
  EXPECT_FALSE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Fat));
  // A level present but locked is not enough.
  fallwise::localSettings().setAllowLevel(0, 7, false);
  EXPECT_FALSE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Fat));
}

TEST_F(LocalSettingsTest, CharacterWithoutUnlockEntryIsNotAvailable) {
  // The girl has no unlock level here, so opening level 3 does not help her. Type 9, which has no
  // place in the map, is refused in the same way.
  LocalSettings::PersMap map{0, std::nullopt, 7, 11};
  fallwise::localSettings().load(map);
  fallwise::localSettings().setAllowLevel(0, 3, true);
  EXPECT_FALSE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Girl));
  EXPECT_FALSE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType(9)));
}

TEST_F(LocalSettingsTest, UnlockLevelZeroMeansAvailableOnTheFirstRun) {
  // Level 0 is open from the first load, so a threshold of 0 is met at once.
  auto map = readCharacterUnlockMap(R"({"boy": 0, "girl": 0, "fat": 7, "captain": 11})");
  fallwise::localSettings().load(map);
  EXPECT_TRUE(fallwise::localSettings().isPersAllow(LocalSettings::PlayerType::Girl));
}

TEST_F(LocalSettingsTest, NewUserOncePerRunUntilSaved) {
  fallwise::localSettings().load(shippedMap());
  // Asking returns the flag and clears it in memory, so the second call in the same run says no.
  EXPECT_TRUE(fallwise::localSettings().getNewUser());
  EXPECT_FALSE(fallwise::localSettings().getNewUser());
  nextRun();  // quit without saving: asked again
  EXPECT_TRUE(fallwise::localSettings().getNewUser());
  // Stores the cleared flag, which ends the new-user state for later runs.
  fallwise::localSettings().save();
  // Two runs, to show that a load does not bring the flag back either.
  for (int run = 0; run < 2; ++run) {
    nextRun();
    EXPECT_FALSE(fallwise::localSettings().getNewUser());
  }
}

TEST_F(LocalSettingsTest, ResetDropsStoredProgressButKeepsTheRestInMemory) {
  fallwise::localSettings().load(shippedMap());
  // Progress in two zones is saved first, so that the reset has something to remove from the store
  // and something in memory to leave alone.
  for (int l = 1; l <= 3; ++l) fallwise::localSettings().setAllowLevel(0, l, true);
  fallwise::localSettings().setAllowLevel(1, 0, true);
  fallwise::localSettings().playerType = LocalSettings::PlayerType::Girl;
  fallwise::localSettings().immortalCheat = true;
  fallwise::localSettings().visited = true;
  fallwise::localSettings().restartedLevel = true;
  fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
  fallwise::localSettings().save();
  int regTime = fallwise::localSettings().regTime;

  // Puts zone 0 back to level 0 alone, drops the checkpoint and the visited and restart marks, and
  // deletes the stored keys. The character, cheat and registration time stay in memory.
  fallwise::localSettings().reset();
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 1));
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_TRUE(fallwise::localSettings().allowLevel(1, 0)) << "other zones stay in memory";
  EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Girl);
  EXPECT_TRUE(fallwise::localSettings().immortalCheat);
  EXPECT_EQ(fallwise::localSettings().regTime, regTime);
  EXPECT_FALSE(fallwise::localSettings().visited);
  EXPECT_FALSE(fallwise::localSettings().restartedLevel);
  EXPECT_FALSE(fallwise::localSettings().levelSave);
  // The flag stays set, so a reset does not make the settings read the store again.
  EXPECT_TRUE(fallwise::localSettings().loaded);
  // The unlock map of the first load stays; a later load with a map does nothing.
  fallwise::localSettings().load(LocalSettings::PersMap{1, 1, 1, 1});
  EXPECT_EQ(fallwise::localSettings().persOpenMap.at(int(LocalSettings::PlayerType::Girl)), 3);
  closeStore();
  openStore();
  // The values kept in memory are gone from the file too; without another save, the next run
  // starts like a first one.
  for (const char* key : kKeys) EXPECT_FALSE(storeHas(key)) << key;
}

TEST_F(LocalSettingsTest, CheckpointRecordsKeepTheirKind) {
  // levelSave points to the base type, and a saver finds its own record by casting back. The lives
  // value shows that the whole derived record is held, not a copy cut down to the base.
  struct BossSave : LocalSettings::LevelSave {
    int lives = 2;
  };
  auto save = std::make_shared<BossSave>();
  save->levelName = "boss1";
  fallwise::localSettings().levelSave = save;
  auto back = std::dynamic_pointer_cast<BossSave>(fallwise::localSettings().levelSave);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->lives, 2);
  EXPECT_EQ(back->levelName, "boss1");
}

TEST(ZonesFormat, WrittenTexts) {
  using T = LocalSettings::ZoneTable;
  // Each case is used both ways, so writing and reading must agree exactly. The last one covers
  // both ends of the int range; the minimum is written as -2147483647 - 1 because 2147483648 by
  // itself does not fit an int.
  struct Case {
    T table;
    const char* text;
  } cases[] = {
      {T{}, ""},
      {T{{0, {{0, true}, {1, true}, {2, true}, {3, false}}}}, "0:0.1,1.1,2.1,3.0"},
      {T{{0, {{0, true}, {1, true}}}, {1, {{0, true}}}}, "0:0.1,1.1|1:0.1"},
      {T{{-3, {{-1, true}, {12, false}}}, {0, {{0, true}}}}, "-3:-1.1,12.0|0:0.1"},
      {T{{0, {}}, {7, {{100, true}}}}, "0:|7:100.1"},
      {T{{2147483647, {{-2147483647 - 1, true}}}}, "2147483647:-2147483648.1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LocalSettings::formatZones(c.table), c.text);
    // The empty text gives an empty table, which is a successful result and differs from the empty
    // optional for a text that is refused.
    EXPECT_EQ(LocalSettings::parseZones(c.text), c.table);
  }
}

TEST(ZonesFormat, ReaderAcceptsAnyOrderAndKeepsTheLastRepeat) {
  using T = LocalSettings::ZoneTable;
  EXPECT_EQ(LocalSettings::parseZones("1:2.1,0.1|0:5.1"),
            (T{{0, {{5, true}}}, {1, {{0, true}, {2, true}}}}));
  // Level 1 is given twice in one record, first open and then locked, and the later value stands.
  EXPECT_EQ(LocalSettings::parseZones("0:1.1,1.0"), (T{{0, {{1, false}}}}));
  // A later record of the same zone replaces the earlier one whole.
  EXPECT_EQ(LocalSettings::parseZones("0:1.1,2.1|0:3.1"), (T{{0, {{3, true}}}}));
  // Unlocked exactly when the value is 1.
  EXPECT_EQ(LocalSettings::parseZones("0:1.2,2.-1,3.1"),
            (T{{0, {{1, false}, {2, false}, {3, true}}}}));
}

TEST(ZonesFormat, TextsNotInTheFormat) {
  // One wrong piece refuses the whole text. Spaces are not trimmed, 99999999999 does not fit an
  // int, and a separator at the end is refused, although a zone without levels, as in "0:|7:100.1"
  // above, is accepted.
  for (const char* text : {"abc", "0", "0:0.1,", "0:0.1|", "|0:0.1", "0;0.1", "0:0.1.1", "x:0.1",
                           "0:0.x", "0:1", "0:.1", "0:1.", " 0:0.1", "0:0.1 ", "0:0,1",
                           "0:0.1:1", "99999999999:0.1", "0:0.1||1:0.1"}) {
    EXPECT_FALSE(LocalSettings::parseZones(text)) << text;
  }
}

TEST_F(LocalSettingsTest, BrokenStoredValuesAreSkippedAndKept) {
  // The last item spoils the whole value, so the readable 1.1 is lost with it and only level 0
  // remains open.
  storeText("zones", "0:0.1,1.1,oops");
  storeInt("immch", 1);
  storeText("laststage", "three");
  storeInt("firstin", 0);
  nextRun();
  // Unreadable keys read as absent, the rest loads.
  EXPECT_EQ(fallwise::localSettings().allowLevelCount(), 1);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_EQ(fallwise::localSettings().lastStage, 0);
  EXPECT_TRUE(fallwise::localSettings().immortalCheat);
  EXPECT_FALSE(fallwise::localSettings().firstIn);
  EXPECT_TRUE(fw::Log::contains(
      "PROGRESS: stored \"zones\" is not in the zones format, ignored: 0:0.1,1.1,oops"));
  EXPECT_TRUE(fw::Log::contains("PROGRESS: stored \"laststage\" is not an integer, ignored"));
  // Loading wrote nothing back.
  closeStore();
  openStore();
  // The unreadable text is still there as it was, so loading alone does not destroy a value it
  // cannot use.
  EXPECT_EQ(storeText("zones"), "0:0.1,1.1,oops");
  EXPECT_EQ(storeText("laststage"), "three");
}

TEST_F(LocalSettingsTest, ZonesStoredAsANumberIsIgnored) {
  // The key is there but of the wrong kind, so there is no text to quote and the log line says so
  // instead.
  storeInt("zones", 5);
  nextRun();
  EXPECT_EQ(fallwise::localSettings().allowLevelCount(), 1);
  EXPECT_TRUE(fw::Log::contains(
      "PROGRESS: stored \"zones\" is not in the zones format, ignored: (not a text)"));
}

}  // namespace
}  // namespace fallwise
