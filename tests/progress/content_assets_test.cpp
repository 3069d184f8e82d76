/*
 * Checks the readers of the JSON data files: level catalogue, character unlock map, game settings
 * and comics schedule. Each reader gets the shipped file, to pin the values the game relies on,
 * and small inline texts, to pin how bad input is treated. A document that is unusable as a whole
 * gives an empty result, while a bad item inside a usable one is logged and left out and the rest
 * is still read.
 */
#include "progress/content_assets.h"

#include <filesystem>
#include <set>

#include "test_support.h"

namespace fallwise {
namespace {

std::string asset(const std::string& name) { return fwtest::readFile(fwtest::assetsDir() + "/data/" + name); }

// A log line starting with this text.
bool logged(std::string_view start) {
  // Given position 0, rfind can match only at the start of the line, which makes this a prefix
  // test.
  for (auto& l : fw::Log::recent())
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

class ContentAssetsTest : public fwtest::EngineTest {};

TEST_F(ContentAssetsTest, ShippedCatalogueHoldsSeventeenDistinctPlainNames) {
  auto cat = LevelCatalogue::parse(asset("levels.json"));
  ASSERT_TRUE(cat);
  // LAST_LEVEL is an index counted from 0, so index 16 means 17 entries.
  ASSERT_EQ(cat->size(), LevelCatalogue::LAST_LEVEL + 1);
  std::set<std::string> seen;
  for (int i = 0; i < cat->size(); ++i) {
    auto e = cat->entry(i);
    ASSERT_TRUE(e) << i;
    // The catalogue holds plain names and sceneAfter puts the folder in front, so a slash here
    // would give a wrong scene path.
    EXPECT_EQ(e->find('/'), std::string::npos) << *e;
    // insert reports false for a name already seen. A repeated name could not be found by its
    // second index, because indexOfScene returns the first match.
    EXPECT_TRUE(seen.insert(*e).second) << "repeated " << *e;
  }
}

TEST_F(ContentAssetsTest, EveryShippedLevelSceneIsInTheCatalogue) {
  auto cat = LevelCatalogue::parse(asset("levels.json"));
  ASSERT_TRUE(cat);
  std::filesystem::path folder = fwtest::assetsDir() + "/scenes/LevelsProduction";
  // directory_iterator throws on a missing folder, so the test is skipped before it gets there.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no level scenes yet";
  for (auto& f : std::filesystem::directory_iterator(folder)) {
    if (f.path().extension() != ".json") continue;
    // Only this direction is checked: a catalogue entry that has no scene file does not fail here.
    EXPECT_TRUE(cat->indexOfScene("LevelsProduction/" + f.path().stem().string()))
        << f.path() << " is not in levels.json";
  }
}

TEST_F(ContentAssetsTest, LevelLookupAndSuccessors) {
  // Nineteen names, A at 0 to S at 18, reach past the last level, Q at 16. R and S are there to
  // show that extra entries do not become successors.
  std::string text = R"({"LevelsProduction": ["A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                        "K", "L", "M", "N", "O", "P", "Q", "R", "S"], "other": 5})";
  auto cat = LevelCatalogue::parse(text);
  ASSERT_TRUE(cat);
  // Entry 3 as the running scene, by full and by plain name.
  EXPECT_EQ(cat->indexOfScene("LevelsProduction/D"), 3);
  EXPECT_EQ(cat->indexOfScene("D"), 3);
  // The plain name D is in the list, but another folder in front of it rules the match out.
  EXPECT_FALSE(cat->indexOfScene("Comics/D"));
  EXPECT_FALSE(cat->indexOfScene("Sandbox"));
  EXPECT_EQ(cat->sceneAfter(3), "LevelsProduction/E");
  EXPECT_EQ(cat->sceneAfter(15), "LevelsProduction/Q");
  // The last level is followed by the coming-soon screen whatever the catalogue holds.
  EXPECT_EQ(cat->sceneAfter(16), "ComingSoon");
  EXPECT_EQ(cat->sceneAfter(17), "ComingSoon");
  EXPECT_FALSE(cat->entry(-1));
  // One past S, the last valid index being 18.
  EXPECT_FALSE(cat->entry(19));
}

TEST_F(ContentAssetsTest, FirstMatchingEntryWins) {
  auto cat = LevelCatalogue::parse(R"({"LevelsProduction": ["X", "Y", "X"]})");
  ASSERT_TRUE(cat);
  // An empty optional is not equal to 0, so this also tells the first entry from a scene that was
  // not found.
  EXPECT_EQ(cat->indexOfScene("LevelsProduction/X"), 0);
}

TEST_F(ContentAssetsTest, ShortCatalogueHasNoSuccessorForItsLastLevel) {
  auto cat = LevelCatalogue::parse(R"({"LevelsProduction": ["A", "B"]})");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->sceneAfter(0), "LevelsProduction/B");
  // Index 1 ends this list but is below LAST_LEVEL, so the result is empty and not the coming-soon
  // screen.
  EXPECT_FALSE(cat->sceneAfter(1));
}

TEST_F(ContentAssetsTest, BrokenCataloguesAreReportedNotFatal) {
  struct Case {
    const char* text;
    bool parses;
    const char* log;
  } cases[] = {
      {"{", false, "levels.json: not valid JSON"},
      {"[]", false, "levels.json: no \"LevelsProduction\" array"},
      {R"({"LevelsProduction": "A"})", false, "levels.json: no \"LevelsProduction\" array"},
      {R"({"LevelsProduction": ["A", 7, ""]})", true,
       "levels.json: \"LevelsProduction\" item 1 is not a level name"},
  };
  for (auto& c : cases) {
    // Two cases expect the same message, so a line left by the case before could hide a missing
    // one.
    fw::Log::clearRecent();
    auto cat = LevelCatalogue::parse(c.text);
    EXPECT_EQ(bool(cat), c.parses) << c.text;
    EXPECT_TRUE(logged(c.log)) << c.text;
  }
  // Bad items keep their place, so later indices do not shift.
  auto cat = LevelCatalogue::parse(R"({"LevelsProduction": ["A", 7, "C"]})");
  // Item 1 is the number 7: its place is kept, but it has no name to give.
  EXPECT_FALSE(cat->entry(1));
  EXPECT_EQ(cat->entry(2), "C");
  EXPECT_EQ(cat->indexOfScene("C"), 2);
}

TEST_F(ContentAssetsTest, PlainName) {
  EXPECT_EQ(LevelCatalogue::plainName("LevelsProduction/L02_LooseEnds"), "L02_LooseEnds");
  EXPECT_EQ(LevelCatalogue::plainName("LevelMenu"), "LevelMenu");
}

TEST_F(ContentAssetsTest, ShippedUnlockMap) {
  auto map = readCharacterUnlockMap(asset("characters.json"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->boy, 0);
  EXPECT_EQ(map->girl, 3);
  EXPECT_EQ(map->fat, 7);
  EXPECT_EQ(map->captain, 11);
}

// The game ships with no statistics address (nothing is sent until one is configured), and says
// so with empty texts rather than placeholders that fail on every start.
TEST_F(ContentAssetsTest, ShippedSettingsHaveNoStatisticsAddressAndNameTheStores) {
  // Clears what was logged earlier, so that the last check covers this read alone.
  fw::Log::clearRecent();
  auto settings = readGameSettings(asset("settings.json"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->statsUrl, "");
  EXPECT_EQ(settings->statsTestUrl, "");
  EXPECT_FALSE(settings->socialAppId.empty());
  for (const char* family : {"Linux", "Windows", "OSX", "Android", "IPhonePlayer"})
    EXPECT_TRUE(settings->storeLinks.count(family)) << family;
  // The streamed front() is evaluated only when the check fails, which means that there is a line
  // to show.
  EXPECT_TRUE(fw::Log::recent().empty()) << fw::Log::recent().front();
}

TEST_F(ContentAssetsTest, SettingsThatAreNotTextsStayEmptyAndAreLogged) {
  auto settings = readGameSettings(R"({"statsUrl": "http://a/", "statsTestUrl": 5, "storeLinks": {"Linux": "L", "OSX": []}})");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->statsUrl, "http://a/");
  EXPECT_EQ(settings->statsTestUrl, "");
  // The bad OSX link is left out of the map and does not cost the good Linux link.
  EXPECT_EQ(settings->storeLinks, (std::map<std::string, std::string>{{"Linux", "L"}}));
  EXPECT_TRUE(logged("settings.json: no text setting \"statsTestUrl\""));
  EXPECT_TRUE(logged("settings.json: no text setting \"socialAppId\""));
  EXPECT_TRUE(logged("settings.json: store link \"OSX\" is not a text"));
  // An empty object is usable, with each missing setting logged. The array and the cut-off text
  // below give no settings at all.
  EXPECT_TRUE(readGameSettings("{}"));
  EXPECT_TRUE(logged("settings.json: no \"storeLinks\" object"));
  EXPECT_FALSE(readGameSettings("[]"));
  EXPECT_FALSE(readGameSettings("{\"statsUrl\""));
}

TEST_F(ContentAssetsTest, UnlockMapFieldsThatAreNotWholeNumbersStayEmpty) {
  // Three ways to miss a whole number: 3.5 has a fraction, "7" is a text and captain is absent.
  // Each empties its own field only, so boy is still read.
  auto map = readCharacterUnlockMap(R"({"boy": 0, "girl": 3.5, "fat": "7"})");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->boy, 0);
  EXPECT_FALSE(map->girl);
  EXPECT_FALSE(map->fat);
  EXPECT_FALSE(map->captain);
  EXPECT_TRUE(logged("characters.json: \"girl\" is not a whole number"));
  EXPECT_TRUE(logged("characters.json: \"captain\" is not a whole number"));
  EXPECT_FALSE(readCharacterUnlockMap("[1, 2]"));
  EXPECT_FALSE(readCharacterUnlockMap("boy: 0"));
}

TEST_F(ContentAssetsTest, ShippedComicsSchedule) {
  auto schedule = readComicsSchedule(asset("comics.json"));
  ASSERT_TRUE(schedule);
  auto cat = LevelCatalogue::parse(asset("levels.json"));
  ASSERT_TRUE(cat);
  // Start-up relies on a comics before the first level.
  EXPECT_EQ(schedule->beforeLevels.at(*cat->entry(0)), "Intro");
  // With the lookup above, this proves that Intro is the only comics shown before a level.
  EXPECT_EQ(schedule->beforeLevels.size(), 1u);
  const std::pair<int, const char*> after[] = {
      {2, "AfterLevel2"}, {6, "AfterLevel6"}, {10, "AfterLevel10"}, {16, "Finale"}};
  // The size catches an extra entry. A missing one makes at() throw in the loop below, which fails
  // the test as well.
  EXPECT_EQ(schedule->afterLevels.size(), std::size(after));
  for (auto& [level, comics] : after) EXPECT_EQ(schedule->afterLevels.at(*cat->entry(level)), comics);
}

TEST_F(ContentAssetsTest, ComicsScheduleEntries) {
  // Items are counted from 0 in the log. C1 takes "before A" and C2 takes "after A", so C4 (item
  // 4) and C5 (item 5) come second and are dropped: here the first entry wins.
  auto schedule = readComicsSchedule(R"([
    {"name": "C1", "before": "A", "after": "B"},
    {"name": "C2", "after": "A"},
    {"name": "C3"},
    {"before": "Z"},
    {"name": "C4", "after": "A"},
    {"name": "C5", "before": "A"},
    7
  ])");
  ASSERT_TRUE(schedule);
  // An object with "before" is only a before-entry.
  EXPECT_EQ(schedule->beforeLevels, (std::map<std::string, std::string>{{"A", "C1"}}));
  EXPECT_EQ(schedule->afterLevels, (std::map<std::string, std::string>{{"A", "C2"}}));
  EXPECT_TRUE(logged("comics.json: item 2 needs text fields \"name\" and \"after\", skipped"));
  EXPECT_TRUE(logged("comics.json: item 3 needs text fields \"name\" and \"before\", skipped"));
  EXPECT_TRUE(logged("comics.json: item 4 names \"A\" after a second time, skipped"));
  EXPECT_TRUE(logged("comics.json: item 5 names \"A\" before a second time, skipped"));
  EXPECT_TRUE(logged("comics.json: item 6 is not an object, skipped"));
  // The top level must be an array, so even a single well-formed entry is refused without one.
  EXPECT_FALSE(readComicsSchedule(R"({"name": "C1"})"));
  EXPECT_FALSE(readComicsSchedule("[{"));
}

}  // namespace
}  // namespace fallwise
