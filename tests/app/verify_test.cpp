// fallwise verify: the script variants it plays, and the table and exit status it gives for
// small fixture levels (tests/scenes/verify/) played by the real program.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/verify.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using fw::InputScript;
using fw::ScriptEvent;

// Tries 400 seeds on one crowded script and compares each event with its original. Equal frames
// are allowed, so keeping order means never coming earlier than the event before: the swipe at
// frame 2, right after a press at frame 2, can only stay or move later.
TEST(VerifyJitter, MovesOnlySwipesAndKeysWithinThreeFramesKeepingOrderAndNeverBelowZero) {
  // Lines packed close together and at frame 0, so the bounds really bite.
  const std::string text =
      "0 swipe up\n1 key W\n2 press Continue\n2 swipe left\n4 swipe down\n5 click 10 10\n"
      "scene LevelsProduction/X\n1 swipe right\n3 key D\n40 swipe up\n";
  InputScript base = InputScript::parse(text, "t.txt");
  // Keyed by shift. Only the number of distinct keys is read at the end, which shows that the draw
  // covers the whole range and does not merely stay inside it.
  std::map<int, int> shiftsSeen;
  for (uint64_t seed = 0; seed < 400; ++seed) {
    InputScript j = fw::jitterScript(base, seed);
    // The sizes have to match before the loops index both scripts by the base's counts; a plain
    // EXPECT would carry on and could read past the end.
    ASSERT_EQ(j.segments.size(), base.segments.size());
    for (size_t s = 0; s < j.segments.size(); ++s) {
      const auto& a = base.segments[s].events;
      const auto& b = j.segments[s].events;
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].line, b[i].line) << "lines keep their order";
        if (i > 0) {
          EXPECT_GE(b[i].frame, b[i - 1].frame) << "seed " << seed << " line " << b[i].line;
        }
        // Both frames are widened to a signed type before subtracting, so a move from 40 to 37
        // gives -3 even where frames are stored unsigned.
        long long shift = (long long)b[i].frame - (long long)a[i].frame;
        if (fw::isPlayerMove(a[i])) {
          EXPECT_LE(std::abs(shift), 3);
          if (a[i].line == 10) ++shiftsSeen[int(shift)];  // "40 swipe up": nothing near it
        } else {
          EXPECT_EQ(shift, 0) << "only swipes and keys move";
        }
      }
    }
  }
  // Every shift from -3 to +3 is drawn for a line with room to move.
  EXPECT_EQ(shiftsSeen.size(), 7u);
  // The same seed gives the same variant.
  EXPECT_EQ(fw::jitterScript(base, 7).segments[1].events[2].frame, fw::jitterScript(base, 7).segments[1].events[2].frame);
}

TEST(VerifyScripts, IdlingKeepsTheButtonsAndASingleSwipeGoesIntoTheLevelsScene) {
  InputScript sol = InputScript::parse(
      "5 key Escape\nscene LevelsProduction/L00_X\n20 press Continue\n25 touch 1 1\n26 release\n40 press Continue\n"
      "80 swipe down\n200 key D\n",
      "t.txt");
  InputScript idle = fw::idleScript(sol);
  ASSERT_EQ(idle.segments.size(), 2u);
  // The Escape key is dropped but its empty segment stays, so the level's scene keeps index 1.
  EXPECT_TRUE(idle.segments[0].events.empty());
  ASSERT_EQ(idle.segments[1].events.size(), 2u);
  for (const ScriptEvent& e : idle.segments[1].events) EXPECT_EQ(e.kind, ScriptEvent::Kind::Press);

  // Built from the same solution: the presses at 20 and 40 stay, the solution's own moves go, and
  // the one swipe is sorted in by frame between them.
  InputScript one = fw::singleSwipeScript(sol, "LevelsProduction/L00_X", {1, 0}, 30);
  const auto& ev = one.segments[1].events;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[1].kind, ScriptEvent::Kind::Swipe);
  EXPECT_EQ(ev[1].frame, 30u);
  EXPECT_EQ(ev[1].dir, fw::Vec2(1, 0));
  EXPECT_EQ(ev[2].frame, 40u);
  // A solution without a scene line counts from the level's start.
  InputScript bare = fw::singleSwipeScript(InputScript::parse("90 swipe up\n", "t"), "LevelsProduction/L00_X", {0, 1});
  // With no scene line there is only segment 0. The solution's swipe at 90 is gone, and the new
  // one takes the default frame, 30, because the call leaves out the last argument.
  ASSERT_EQ(bare.segments[0].events.size(), 1u);
  EXPECT_EQ(bare.segments[0].events[0].frame, 30u);
}

TEST(VerifyCommandLine, TakesEntriesAndItsOptions) {
  auto c = fw::CommandLine::parse({"verify", "L00_FirstFall", "L01_Upside", "--variants", "5", "--seed", "9", "--json",
                                   "t.json", "--assets", "a", "--jobs", "2"});
  EXPECT_TRUE(c.verify);
  EXPECT_EQ(c.verifyEntries, (std::vector<std::string>{"L00_FirstFall", "L01_Upside"}));
  EXPECT_EQ(c.variants, 5);
  EXPECT_EQ(c.seed, 9u);
  EXPECT_EQ(c.json, "t.json");
  EXPECT_EQ(c.assets, "a");
  EXPECT_EQ(c.jobs, 2);
  EXPECT_EQ(fw::CommandLine::parse({"verify"}).variants, 20);
  // In order: an option without its value, a negative count, zero jobs, and an option that verify
  // does not take.
  for (auto args : std::vector<std::vector<std::string>>{
           {"verify", "--variants"}, {"verify", "--variants", "-2"}, {"verify", "--jobs", "0"}, {"verify", "--headless"}})
    EXPECT_THROW(fw::CommandLine::parse(args), std::invalid_argument) << args[1];
}

// An asset folder of the real art and templates with four fixture levels: one its solution
// wins, one its solution loses (but the Girl's own solution wins), one won by idling and one
// won by a single swipe; plus a catalogue entry with no scene.
class VerifyFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string real = fwtest::assetsDir(), fx = fwtest::sourceDir() + "/tests/scenes/verify/";
    for (const char* d : {"anim", "audio", "sprites", "templates"}) fs::create_directory_symlink(real + "/" + d, tmp.file(d));
    // data is a real folder with links inside it, unlike the folders linked whole above, so
    // levels.json and characters.json can be written here without touching the real assets.
    fs::create_directories(tmp.file("data"));
    for (const char* f : {"lang", "comics.json", "settings.json", "build.json"})
      fs::create_symlink(real + "/data/" + f, tmp.file(std::string("data/") + f));
    fs::create_directories(tmp.file("scenes/LevelsProduction"));
    for (const char* s : {"VerifyTwoTurns", "VerifyIdle", "VerifyOneSwipe"})
      fs::copy_file(fx + s + ".json", tmp.file(std::string("scenes/LevelsProduction/") + s + ".json"));
    // The same level under a second name: whatever differs between their rows comes from the
    // solution files alone.
    fs::copy_file(fx + "VerifyTwoTurns.json", tmp.file("scenes/LevelsProduction/VerifyLoses.json"));
    tmp.write("data/levels.json",
              R"({"LevelsProduction": ["VerifyTwoTurns", "VerifyLoses", "VerifyIdle", "VerifyOneSwipe", "VerifyNoScene"]})");
    tmp.write("data/characters.json", R"({"boy": 0, "girl": 3})");
    tmp.write("solutions/VerifyTwoTurns.txt", "30 swipe up\n200 swipe right\n");
    tmp.write("solutions/VerifyLoses.txt", "30 swipe left\n");
    // A solution with the character's name in it replaces the shared one for that character only,
    // so one level gives a losing Man row and a winning Girl row.
    tmp.write("solutions/VerifyLoses.Girl.txt", "scene LevelsProduction/VerifyLoses\n30 swipe up\n200 swipe right\n");
    tmp.write("solutions/VerifyIdle.txt", "# the hero falls into the exit by himself\n");
    tmp.write("solutions/VerifyOneSwipe.txt", "30 swipe right\n");
  }

  fwtest::RunResult verify(std::vector<std::string> args) {
    // The fixed arguments go in front, so the command word stays first and the caller's entries
    // and options follow it. Four variants replace the default of 20.
    args.insert(args.begin(), {"verify", "--assets", tmp.path(), "--variants", "4"});
    return fwtest::runGame(args);
  }

  nlohmann::json rowsOf(const std::string& file) {
    nlohmann::json j = nlohmann::json::parse(fwtest::readFile(file));
    nlohmann::json out;
    // Keyed as "entry.character", so tests need not know the order of the rows. Two rows with the
    // same key would merge into one, which a check on the size would show.
    for (auto& r : j["rows"]) out[r["entry"].get<std::string>() + "." + r["character"].get<std::string>()] = r;
    return out;
  }

  fwtest::TempDir tmp;
};

TEST_F(VerifyFixtures, EachLevelGetsTheRightRowsAndOnlyAllPassingExitsZero) {
  auto r = verify({"--json", tmp.file("all.json")});
  EXPECT_EQ(r.status, 1) << r.output;
  nlohmann::json rows = rowsOf(tmp.file("all.json"));
  // VerifyNoScene is in the catalogue but adds no row here; it is an error only when named on the
  // command line, as a later test shows.
  ASSERT_EQ(rows.size(), 8u) << r.output;  // four levels with a scene, two characters each

  struct Want {
    const char* row;
    bool won, idleWins, pass;
    std::vector<std::string> swipes;
  };
  // Winning is not enough to pass: VerifyIdle fails because doing nothing wins too, and
  // VerifyOneSwipe because a single swipe does.
  const Want want[] = {
      {"VerifyTwoTurns.Man", true, false, true, {}},   {"VerifyTwoTurns.Girl", true, false, true, {}},
      {"VerifyLoses.Man", false, false, false, {}},    {"VerifyLoses.Girl", true, false, true, {}},
      {"VerifyIdle.Man", true, true, false, {}},       {"VerifyOneSwipe.Man", true, false, false, {"right"}},
      {"VerifyOneSwipe.Girl", true, false, false, {"right"}},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(w.row);
    const nlohmann::json& row = rows[w.row];
    EXPECT_EQ(row["won"], w.won);
    EXPECT_EQ(row["idleWins"], w.idleWins);
    EXPECT_EQ(row["pass"], w.pass) << row["result"];
    // The list is compared only where a row expects some, so an empty one here means "not checked"
    // and not "none".
    if (!w.swipes.empty()) {
      EXPECT_EQ(row["singleSwipeWins"].get<std::vector<std::string>>(), w.swipes);
    }
    if (w.won) {
      EXPECT_GT(row["time"].get<double>(), 0);
    }
  }
  EXPECT_EQ(rows["VerifyLoses.Girl"]["solution"], "solutions/VerifyLoses.Girl.txt");
  EXPECT_EQ(rows["VerifyLoses.Man"]["solution"], "solutions/VerifyLoses.txt");
  EXPECT_EQ(rows["VerifyTwoTurns.Man"]["variantsWon"], 4);
  EXPECT_EQ(rows["VerifyLoses.Man"]["variantsWon"], 0);
  // The printed table names the failing rows and why.
  EXPECT_NE(r.output.find("FAIL: idling wins"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("WINS: right"), std::string::npos) << r.output;

  // Only passing rows: status 0; a level named twice or by its scene name counts once.
  r = verify({"VerifyTwoTurns", "LevelsProduction/VerifyTwoTurns"});
  EXPECT_EQ(r.status, 0) << r.output;
  // One level with two characters makes two rows, so 20 runs are ten a row, of which four are the
  // variants. Counting the level twice would double the figure.
  EXPECT_NE(r.output.find("every row passed (20 runs, "), std::string::npos) << r.output;
}

// Both runs use the default seed and their files are compared whole, so neither the order in which
// runs finish nor the number of jobs may show in the JSON.
TEST_F(VerifyFixtures, TheTableDependsOnTheSeedOnlyNotOnHowManyRunAtOnce) {
  ASSERT_EQ(verify({"VerifyTwoTurns", "--jobs", "1", "--json", tmp.file("one.json")}).status, 0);
  ASSERT_EQ(verify({"VerifyTwoTurns", "--jobs", "3", "--json", tmp.file("three.json")}).status, 0);
  EXPECT_EQ(fwtest::readFile(tmp.file("one.json")), fwtest::readFile(tmp.file("three.json")));
}

// Status 2 means an entry could not be played at all, and status 1 that rows were made but some
// failed. A missing or unreadable solution belongs to the second kind.
TEST_F(VerifyFixtures, BadEntriesAndMissingSolutionsSayWhich) {
  auto r = verify({"Nowhere"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("\"Nowhere\" is not an entry of"), std::string::npos) << r.output;
  r = verify({"VerifyNoScene"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("VerifyNoScene.json: no such scene"), std::string::npos) << r.output;

  // Both faults go into one run, and both messages are expected, so a bad solution must not stop
  // the other level from being reported. Each test builds its own folder, so these changes stay
  // here.
  fs::remove(tmp.file("solutions/VerifyOneSwipe.txt"));
  tmp.write("solutions/VerifyIdle.txt", "30 fly away\n");
  r = verify({"VerifyOneSwipe", "VerifyIdle"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("FAIL: no solution"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("VerifyIdle.txt:1: unknown event"), std::string::npos) << r.output;
}

}  // namespace
