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
    fw::Prefs::deleteAll();
    ASSERT_TRUE(fw::Prefs::flush());
  }
  // Values written as another program run would have left them.
  void storeInt(const std::string& key, int v) {
    fw::Prefs::setInt(key, v);
    ASSERT_TRUE(fw::Prefs::flush());
  }
  void storeText(const std::string& key, const std::string& v) {
    fw::Prefs::setString(key, v);
    ASSERT_TRUE(fw::Prefs::flush());
  }
  static bool storeHas(const std::string& key) { return fw::Prefs::hasKey(key); }
  static std::optional<int> storeInt(const std::string& key) {
    if (fw::Prefs::kind(key) != fw::KeyValueStore::Kind::Int) return std::nullopt;
    return fw::Prefs::getInt(key);
  }
  static std::optional<std::string> storeText(const std::string& key) {
    if (fw::Prefs::kind(key) != fw::KeyValueStore::Kind::Text) return std::nullopt;
    return fw::Prefs::getString(key);
  }

  fwtest::TempDir dir;
};

class LocalSettingsTest : public fwtest::EngineTest, public StoreFile {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LocalSettings::resetForTests();
    openStore();
  }
  void TearDown() override {
    closeStore();
    LocalSettings::resetForTests();
    EngineTest::TearDown();
  }
  // A new run of the program on the same data directory: memory starts afresh, the store
  // file is read again.
  void nextRun(const std::optional<LocalSettings::PersMap>& map = shippedMap()) {
    closeStore();
    LocalSettings::resetForTests();
    openStore();
    LocalSettings::load(map);
  }
  static LocalSettings::PersMap shippedMap() { return {0, 3, 7, 11}; }

};

const char* const kKeys[] = {"immch", "playertype", "zones", "isnewuser", "regtime", "laststage", "firstin"};

TEST_F(LocalSettingsTest, FirstRunWritesNothing) {
  int64_t before = fw::Time::utcNowSeconds();
  LocalSettings::load(shippedMap());
  int64_t after = fw::Time::utcNowSeconds();
  EXPECT_GE(LocalSettings::regTime, before);
  EXPECT_LE(LocalSettings::regTime, after);
  EXPECT_TRUE(LocalSettings::allowLevel(0, 0));
  EXPECT_FALSE(LocalSettings::allowLevel(0, 1));
  EXPECT_EQ(LocalSettings::allowLevelCount(), 1);
  EXPECT_TRUE(LocalSettings::newUserFlag);
  EXPECT_TRUE(LocalSettings::firstIn);
  EXPECT_FALSE(LocalSettings::immortalCheat);
  EXPECT_EQ(LocalSettings::playerType, LocalSettings::PlayerType::Man);
  closeStore();
  openStore();
  for (const char* key : kKeys) EXPECT_FALSE(storeHas(key)) << key;
}

TEST_F(LocalSettingsTest, LoadRunsOncePerRun) {
  LocalSettings::load(shippedMap());
  storeInt("immch", 1);
  LocalSettings::load(LocalSettings::PersMap{5, 5, 5, 5});
  EXPECT_FALSE(LocalSettings::immortalCheat);
  EXPECT_EQ(LocalSettings::persOpenMap.at(int(LocalSettings::PlayerType::Girl)), 3);
}

TEST_F(LocalSettingsTest, EachWinSavesTheZonesValue) {
  LocalSettings::load(shippedMap());
  for (int won : {0, 1}) {
    LocalSettings::setAllowLevel(0, won + 1, true);
    LocalSettings::save();
  }
  closeStore();
  openStore();
  EXPECT_EQ(storeText("zones"), "0:0.1,1.1,2.1");
  nextRun();
  EXPECT_EQ(LocalSettings::allowLevelCount(), 3);
  EXPECT_TRUE(LocalSettings::allowLevel(0, 2));
}

TEST_F(LocalSettingsTest, SaveWritesEveryKeyAndTheNextRunReadsThemBack) {
  LocalSettings::load(shippedMap());
  LocalSettings::immortalCheat = true;
  LocalSettings::playerType = LocalSettings::PlayerType::Fat;
  LocalSettings::regTime = 1700000000;
  LocalSettings::lastStage = 4;
  LocalSettings::firstIn = false;
  LocalSettings::newUserFlag = false;
  LocalSettings::setAllowLevel(0, 5, true);
  LocalSettings::setAllowLevel(0, 6, false);
  LocalSettings::setAllowLevel(2, 0, true);
  LocalSettings::save();
  closeStore();
  openStore();
  EXPECT_EQ(storeInt("immch"), 1);
  EXPECT_EQ(storeInt("playertype"), 2);
  EXPECT_EQ(storeInt("isnewuser"), 0);
  EXPECT_EQ(storeInt("regtime"), 1700000000);
  EXPECT_EQ(storeInt("laststage"), 4);
  EXPECT_EQ(storeInt("firstin"), 0);
  EXPECT_EQ(storeText("zones"), "0:0.1,5.1,6.0|2:0.1");
  nextRun();
  EXPECT_TRUE(LocalSettings::immortalCheat);
  EXPECT_EQ(LocalSettings::playerType, LocalSettings::PlayerType::Fat);
  EXPECT_EQ(LocalSettings::regTime, 1700000000);
  EXPECT_EQ(LocalSettings::lastStage, 4);
  EXPECT_FALSE(LocalSettings::firstIn);
  EXPECT_FALSE(LocalSettings::newUserFlag);
  EXPECT_EQ(LocalSettings::openedLevels,
            (LocalSettings::ZoneTable{{0, {{0, true}, {5, true}, {6, false}}}, {2, {{0, true}}}}));
}

// One stored key at a time, in a fresh store.
TEST_F(LocalSettingsTest, StoredValuesAsRead) {
  struct Case {
    const char* key;
    int value;
    std::function<bool()> check;
  } cases[] = {
      {"immch", 1, [] { return LocalSettings::immortalCheat; }},
      {"immch", 2, [] { return !LocalSettings::immortalCheat; }},
      {"isnewuser", 0, [] { return !LocalSettings::newUserFlag; }},
      {"isnewuser", 7, [] { return !LocalSettings::newUserFlag; }},
      {"firstin", 0, [] { return !LocalSettings::firstIn; }},
      {"firstin", 1, [] { return LocalSettings::firstIn; }},
      {"playertype", 3, [] { return LocalSettings::playerType == LocalSettings::PlayerType::Captain; }},
      {"playertype", 9, [] { return int(LocalSettings::playerType) == 9; }},  // no range check
      {"laststage", 5, [] { return LocalSettings::lastStage == 5; }},
      {"regtime", 12345, [] { return LocalSettings::regTime == 12345; }},
      {"regtime", -5, [] { return LocalSettings::regTime > 1600000000; }},  // replaced by now
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " = " << c.value);
    clearStore();
    storeInt(c.key, c.value);
    nextRun();
    EXPECT_TRUE(c.check());
  }
}

TEST_F(LocalSettingsTest, LevelZeroIsUnlockedWhateverWasStored) {
  storeText("zones", "0:0.0");
  nextRun();
  EXPECT_TRUE(LocalSettings::allowLevel(0, 0));
  EXPECT_EQ(LocalSettings::allowLevelCount(), 1);
}

TEST_F(LocalSettingsTest, StoredZonesReplaceOnlyTheirOwnZones) {
  storeText("zones", "1:4.1");
  LocalSettings::setAllowLevel(3, 2, true);  // in memory before the load
  LocalSettings::setAllowLevel(0, 9, true);
  LocalSettings::load(shippedMap());
  EXPECT_TRUE(LocalSettings::allowLevel(1, 4));
  EXPECT_TRUE(LocalSettings::allowLevel(3, 2));
  EXPECT_TRUE(LocalSettings::allowLevel(0, 9)) << "zone 0 was not in the stored value";
  EXPECT_TRUE(LocalSettings::allowLevel(0, 0));
}

TEST_F(LocalSettingsTest, CharacterAvailability) {
  LocalSettings::load(shippedMap());
  EXPECT_TRUE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Man));
  EXPECT_FALSE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Girl));
  // Winning level 2 unlocks level 3, which is the girl's.
  LocalSettings::setAllowLevel(0, 3, true);
  EXPECT_TRUE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Girl));
  EXPECT_FALSE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Fat));
  // A level present but locked is not enough.
  LocalSettings::setAllowLevel(0, 7, false);
  EXPECT_FALSE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Fat));
}

TEST_F(LocalSettingsTest, CharacterWithoutUnlockEntryIsNotAvailable) {
  LocalSettings::PersMap map{0, std::nullopt, 7, 11};
  LocalSettings::load(map);
  LocalSettings::setAllowLevel(0, 3, true);
  EXPECT_FALSE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Girl));
  EXPECT_FALSE(LocalSettings::isPersAllow(LocalSettings::PlayerType(9)));
}

TEST_F(LocalSettingsTest, UnlockLevelZeroMeansAvailableOnTheFirstRun) {
  auto map = readCharacterUnlockMap(R"({"boy": 0, "girl": 0, "fat": 7, "captain": 11})");
  LocalSettings::load(map);
  EXPECT_TRUE(LocalSettings::isPersAllow(LocalSettings::PlayerType::Girl));
}

TEST_F(LocalSettingsTest, NewUserOncePerRunUntilSaved) {
  LocalSettings::load(shippedMap());
  EXPECT_TRUE(LocalSettings::getNewUser());
  EXPECT_FALSE(LocalSettings::getNewUser());
  nextRun();  // quit without saving: asked again
  EXPECT_TRUE(LocalSettings::getNewUser());
  LocalSettings::save();
  for (int run = 0; run < 2; ++run) {
    nextRun();
    EXPECT_FALSE(LocalSettings::getNewUser());
  }
}

TEST_F(LocalSettingsTest, ResetDropsStoredProgressButKeepsTheRestInMemory) {
  LocalSettings::load(shippedMap());
  for (int l = 1; l <= 3; ++l) LocalSettings::setAllowLevel(0, l, true);
  LocalSettings::setAllowLevel(1, 0, true);
  LocalSettings::playerType = LocalSettings::PlayerType::Girl;
  LocalSettings::immortalCheat = true;
  LocalSettings::visited = true;
  LocalSettings::restartedLevel = true;
  LocalSettings::levelSave = std::make_shared<LocalSettings::LevelSave>();
  LocalSettings::save();
  int regTime = LocalSettings::regTime;

  LocalSettings::reset();
  EXPECT_FALSE(LocalSettings::allowLevel(0, 1));
  EXPECT_TRUE(LocalSettings::allowLevel(0, 0));
  EXPECT_TRUE(LocalSettings::allowLevel(1, 0)) << "other zones stay in memory";
  EXPECT_EQ(LocalSettings::playerType, LocalSettings::PlayerType::Girl);
  EXPECT_TRUE(LocalSettings::immortalCheat);
  EXPECT_EQ(LocalSettings::regTime, regTime);
  EXPECT_FALSE(LocalSettings::visited);
  EXPECT_FALSE(LocalSettings::restartedLevel);
  EXPECT_FALSE(LocalSettings::levelSave);
  EXPECT_TRUE(LocalSettings::loaded);
  // The unlock map of the first load stays; a later load with a map does nothing.
  LocalSettings::load(LocalSettings::PersMap{1, 1, 1, 1});
  EXPECT_EQ(LocalSettings::persOpenMap.at(int(LocalSettings::PlayerType::Girl)), 3);
  closeStore();
  openStore();
  for (const char* key : kKeys) EXPECT_FALSE(storeHas(key)) << key;
}

TEST_F(LocalSettingsTest, CheckpointRecordsKeepTheirKind) {
  struct BossSave : LocalSettings::LevelSave {
    int lives = 2;
  };
  auto save = std::make_shared<BossSave>();
  save->levelName = "boss1";
  LocalSettings::levelSave = save;
  auto back = std::dynamic_pointer_cast<BossSave>(LocalSettings::levelSave);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->lives, 2);
  EXPECT_EQ(back->levelName, "boss1");
}

TEST(ZonesFormat, WrittenTexts) {
  using T = LocalSettings::ZoneTable;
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
    EXPECT_EQ(LocalSettings::parseZones(c.text), c.table);
  }
}

TEST(ZonesFormat, ReaderAcceptsAnyOrderAndKeepsTheLastRepeat) {
  using T = LocalSettings::ZoneTable;
  EXPECT_EQ(LocalSettings::parseZones("1:2.1,0.1|0:5.1"),
            (T{{0, {{5, true}}}, {1, {{0, true}, {2, true}}}}));
  EXPECT_EQ(LocalSettings::parseZones("0:1.1,1.0"), (T{{0, {{1, false}}}}));
  // A later record of the same zone replaces the earlier one whole.
  EXPECT_EQ(LocalSettings::parseZones("0:1.1,2.1|0:3.1"), (T{{0, {{3, true}}}}));
  // Unlocked exactly when the value is 1.
  EXPECT_EQ(LocalSettings::parseZones("0:1.2,2.-1,3.1"),
            (T{{0, {{1, false}, {2, false}, {3, true}}}}));
}

TEST(ZonesFormat, TextsNotInTheFormat) {
  for (const char* text : {"abc", "0", "0:0.1,", "0:0.1|", "|0:0.1", "0;0.1", "0:0.1.1", "x:0.1",
                           "0:0.x", "0:1", "0:.1", "0:1.", " 0:0.1", "0:0.1 ", "0:0,1",
                           "0:0.1:1", "99999999999:0.1", "0:0.1||1:0.1"}) {
    EXPECT_FALSE(LocalSettings::parseZones(text)) << text;
  }
}

TEST_F(LocalSettingsTest, BrokenStoredValuesAreSkippedAndKept) {
  storeText("zones", "0:0.1,1.1,oops");
  storeInt("immch", 1);
  storeText("laststage", "three");
  storeInt("firstin", 0);
  nextRun();
  // Unreadable keys read as absent, the rest loads.
  EXPECT_EQ(LocalSettings::allowLevelCount(), 1);
  EXPECT_TRUE(LocalSettings::allowLevel(0, 0));
  EXPECT_EQ(LocalSettings::lastStage, 0);
  EXPECT_TRUE(LocalSettings::immortalCheat);
  EXPECT_FALSE(LocalSettings::firstIn);
  EXPECT_TRUE(fw::Log::contains(
      "PROGRESS: stored \"zones\" is not in the zones format, ignored: 0:0.1,1.1,oops"));
  EXPECT_TRUE(fw::Log::contains("PROGRESS: stored \"laststage\" is not an integer, ignored"));
  // Loading wrote nothing back.
  closeStore();
  openStore();
  EXPECT_EQ(storeText("zones"), "0:0.1,1.1,oops");
  EXPECT_EQ(storeText("laststage"), "three");
}

TEST_F(LocalSettingsTest, ZonesStoredAsANumberIsIgnored) {
  storeInt("zones", 5);
  nextRun();
  EXPECT_EQ(LocalSettings::allowLevelCount(), 1);
  EXPECT_TRUE(fw::Log::contains(
      "PROGRESS: stored \"zones\" is not in the zones format, ignored: (not a text)"));
}

}  // namespace
}  // namespace fallwise
