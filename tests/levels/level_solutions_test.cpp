// The shipped levels played by the real program, headless, on fresh data directories: a
// character chosen in the menu plays, a first win is saved, the first level's hand hints take the
// swipes only in their order, and shortcuts past the crates win nothing.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The character's own solution when there is one, else the level's.
std::string solutionFor(const std::string& entry, const std::string& character) {
  std::string dir = fwtest::assetsDir() + "/solutions/";
  std::string own = dir + entry + "." + character + ".txt";
  return fs::exists(own) ? own : dir + entry + ".txt";
}

struct Outcome {
  std::string log;
  std::string zones;
};

class LevelRun : public ::testing::Test {
 protected:
  // Opens every level up to the one that brings the Captain, so all four characters can be
  // picked; two characters or more bring up the character menu at level entry. (A stored
  // "playertype" would not choose: start-up always begins with Man.)
  static void prepareStore(const std::string& data) {
    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(data));
    store.setString("zones", "0:0.1,1.1,2.1,3.1,4.1,5.1,6.1,7.1,8.1,9.1,10.1,11.1");
    ASSERT_TRUE(store.flush());
  }

  Outcome play(const std::string& entry, const std::string& script, int frames) {
    std::string data = tmp_.path() + "/" + std::to_string(runs_++);
    fs::create_directories(data);
    return playIn(data, entry, script, frames);
  }

  Outcome playIn(const std::string& data, const std::string& entry, const std::string& script, int frames) {
    std::string scriptFile = data + "/script.txt", logFile = data + "/log.txt";
    std::ofstream(scriptFile) << script;
    fwtest::RunResult r = fwtest::runGame({"--headless", "--scene", "LevelsProduction/" + entry, "--data-dir", data,
                                           "--log", logFile, "--frames", std::to_string(frames), "--input",
                                           scriptFile, "--stats-url", "http://127.0.0.1:9/"});
    EXPECT_EQ(r.status, 0) << r.output;
    Outcome o;
    o.log = fwtest::readFile(logFile);
    fw::KeyValueStore store;
    if (store.open(data)) o.zones = store.getString("zones");
    return o;
  }

  fwtest::TempDir tmp_;
  int runs_ = 0;
};

bool unlocked(const std::string& zones, int level) {
  std::string key = std::to_string(level) + ".1";
  size_t colon = zones.find(':');
  if (colon == std::string::npos) return false;
  std::string list = "," + zones.substr(colon + 1) + ",";
  return list.find("," + key + ",") != std::string::npos;
}

TEST(ShippedLevels, EachHasASolution) {
  std::vector<fwtest::ShippedLevel> levels = fwtest::shippedLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front().index, 0) << "the first level ships";
  std::set<std::string> shipped;
  for (const auto& level : levels) {
    EXPECT_TRUE(fs::exists(fwtest::assetsDir() + "/solutions/" + level.entry + ".txt")) << level.entry;
    shipped.insert(level.entry);
  }
  // And every solution belongs to a shipped level ("<entry>.txt" or "<entry>.<Character>.txt").
  for (const auto& f : fs::directory_iterator(fwtest::assetsDir() + "/solutions")) {
    std::string name = f.path().filename().string();
    EXPECT_TRUE(shipped.count(name.substr(0, name.find('.')))) << name;
  }
}

// `fallwise verify` (the verify_shipped_levels test) plays every solution with every character,
// idling and single swipes; these runs add the player's own path through the character menu
// and the saved progress.
TEST_F(LevelRun, ACharacterPickedInTheEntryMenuPlaysTheLevelAndItsWinIsSaved) {
  const std::string entry = "L02_LooseEnds";
  std::string data = tmp_.path() + "/captain";
  fs::create_directories(data);
  // With more than one character open the character menu comes first (start-up always begins
  // with Man): pick the Captain, and Play loads the level again with him.
  prepareStore(data);
  std::string script = "scene LevelsProduction/" + entry + "\n10 press Pers3\n20 press OkBtn\n" +
                       fwtest::readFile(solutionFor(entry, "Captain"));
  Outcome o = playIn(data, entry, script, 1500);
  EXPECT_NE(o.log.find("\nCaptain\n"), std::string::npos) << o.log;  // the menu's choice
  EXPECT_EQ(o.log.find("INPUT press"), std::string::npos) << o.log;
  EXPECT_NE(o.log.find("STAT FINISH 2"), std::string::npos) << o.log;
  EXPECT_EQ(o.log.find("STAT FAIL"), std::string::npos) << o.log;
  EXPECT_TRUE(unlocked(o.zones, 3)) << o.zones;
}

TEST_F(LevelRun, FirstSolutionOnAFreshStoreOpensTheSecondLevel) {
  Outcome o = play("L00_FirstFall", fwtest::readFile(solutionFor("L00_FirstFall", "Man")), 900);
  EXPECT_EQ(o.zones, "0:0.1,1.1");
}

TEST_F(LevelRun, FirstLevelHintsTakeDownThenRightOnly) {
  // Right and up before down are refused while the down hint runs; then right wins.
  Outcome o = play("L00_FirstFall",
                   "scene LevelsProduction/L00_FirstFall\n20 press Continue\n40 press Continue\n"
                   "80 swipe right\n100 swipe left\n120 swipe down\n220 swipe up\n240 swipe right\n",
                   900);
  std::vector<std::string> changes;
  std::istringstream in(o.log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("CALL CHANGE ", 0) == 0) changes.push_back(line.substr(12));
  // The start direction (Up), then only the hinted swipes.
  EXPECT_EQ(changes, (std::vector<std::string>{"Up", "Down", "Right"}));
  EXPECT_NE(o.log.find("STAT FINISH 0"), std::string::npos) << o.log;
}

TEST_F(LevelRun, ShortcutsPastTheCratesWinNothing) {
  // The crates sit on the exit until the dead space takes them: going straight over lands the
  // hero on top of them, and fetching them back into the corner before the drop does the same.
  struct Case {
    const char* entry;
    const char* swipes;
  };
  const Case cases[] = {
      {"L02_LooseEnds", "30 swipe right\n200 swipe down\n"},
      {"L02_LooseEnds", "30 swipe left\n200 swipe right\n370 swipe down\n"},
      // Across to the goo and straight back: the crates, lower down, get back to the exit first.
      {"L03_Sticky", "60 swipe left\n260 swipe right\n440 swipe down\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + ": " + c.swipes);
    Outcome o = play(c.entry, "scene LevelsProduction/" + std::string(c.entry) + "\n" + c.swipes, 900);
    EXPECT_EQ(o.log.find("STAT FINISH"), std::string::npos) << o.log;
  }
}

}  // namespace
