// A player's first run of the real program, headless and scripted from the start scene: Play,
// the opening comics tapped through, level 0 with its tutorial windows and hand hints played by
// the level's shipped solution, the win menu's Next, level 1. A local server stands in for the
// statistics service and records what the game sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e/e2e_support.h"
#include "e2e/ordered_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kFirstEntry = "L00_FirstFall";
const std::string kSecondEntry = "L01_Upside";

std::string assets() { return fwtest::assetsDir(); }

// The solution with a swipe left 8 frames before each of its swipes: while a hand hint runs,
// only its own swipe may turn gravity.
std::string withWrongSwipes(const std::string& solution) {
  std::string out;
  const std::regex swipe("\\s*([0-9]+)\\s+swipe\\s+.*");
  for (const std::string& line : e2e::lines(solution)) {
    std::smatch m;
    if (std::regex_match(line, m, swipe) && std::stoi(m[1]) >= 8)
      out += std::to_string(std::stoi(m[1]) - 8) + " swipe left\n";
    out += line + "\n";
  }
  return out;
}

// Play; taps through the comics (any key is a tap; taps during a cloud's fly-in are ignored, so
// they come every half second); the level's solution; Next polled on the level until the win
// menu takes it; level 1 paused so the rest of the frame budget passes quickly.
std::string firstRunScript(const std::string& solution) {
  std::string s = "5 press Play\n";
  s += "scene Comics/Intro\n" + e2e::repeated("key Space", 30, 30, 60);
  s += e2e::winThenNext(withWrongSwipes(solution));
  s += "scene LevelsProduction/" + kSecondEntry + "\n30 key Escape\n";
  return s;
}

long long now() { return (long long)std::time(nullptr); }

class FirstRunTest : public ::testing::Test {
 protected:
  fwtest::TempDir tmp_;
};

TEST_F(FirstRunTest, PlayComicsTutorialWinNextAndTheReportsOfTheFunnel) {
  const std::string solution = e2e::levelSolution(assets(), kFirstEntry);
  ASSERT_FALSE(solution.empty()) << "no solution " << assets() << "/solutions/" << kFirstEntry << ".txt";
  ASSERT_TRUE(fs::exists(assets() + "/scenes/LevelsProduction/" + kFirstEntry + ".json"));

  e2e::OrderedHttpServer server;
  const std::string data = tmp_.file("data"), log = tmp_.file("log.txt"), script = tmp_.file("script.txt");
  std::ofstream(script) << firstRunScript(solution);
  // The start scene waits in real time for its play_pressed report while frames run (about a
  // second's worth of them is allowed for it); the frames left over after level 1 opens are
  // spent paused.
  const int frames = 500000 + 30 * 60 + e2e::lastFrame(e2e::winThenNext(solution)) + 3000;
  const long long started = now();
  fwtest::RunResult r = fwtest::runGame({"--headless", "--assets", assets(), "--data-dir", data, "--log", log,
                                         "--frames", std::to_string(frames), "--input", script,
                                         "--stats-url", server.base()},
                                        // Half a million frames take about 15 s alone; a loaded
                                        // machine needs several times that.
                                        240);
  const long long ended = now();
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = fwtest::readFile(log);

  // Where the run went.
  EXPECT_EQ(e2e::sceneLines(text),
            (Lines{"Start", "Comics/Intro", "LoadScene", "LevelsProduction/" + kFirstEntry, "LoadScene",
                   "LevelsProduction/" + kSecondEntry}))
      << text;
  EXPECT_TRUE(e2e::inOrder(e2e::lines(text), {"firstIn: True", "WWW Ok!: stage play_pressed", "SCENE Comics/Intro"}));
  EXPECT_EQ(e2e::failedPresses(text, "Next"), Lines{}) << "the solution pressed something that was not there";

  // Level 0: the hand hints asked for down, then right, and refused every other swipe; the win
  // reported and the way on.
  const Lines level0 = e2e::sceneSection(text, "LevelsProduction/" + kFirstEntry);
  EXPECT_TRUE(e2e::inOrder(level0, {"CALL CHANGE Down", "CALL CHANGE Right"})) << text;
  EXPECT_EQ(std::count(level0.begin(), level0.end(), "CALL CHANGE Left"), 0) << text;
  EXPECT_TRUE(e2e::inOrder(level0, {"SDK EVENT Level_Win_1", "STAT FINISH 0", "SDK EVENT AchievedLevel fb_level=1",
                                     "LEVEL: 0"}))
      << text;

  // Saved progress: level 1 unlocked, the first Play and the funnel kept.
  fw::KeyValueStore store;
  ASSERT_TRUE(store.open(data));
  EXPECT_EQ(store.getString("zones"), "0:0.1,1.1");
  EXPECT_EQ(store.getInt("firstin", -1), 0);
  EXPECT_EQ(store.getInt("isnewuser", -1), 0);
  EXPECT_EQ(store.getInt("laststage", -1), 6);
  const long long regTime = store.getInt64("regtime", -1);
  EXPECT_GE(regTime, started - 1);
  EXPECT_LE(regTime, ended + 1);

  // What the statistics service received, in the order sent.
  std::string device = fwtest::readFile(data + "/device_id");
  while (!device.empty() && std::isspace((unsigned char)device.back())) device.pop_back();
  ASSERT_FALSE(device.empty());
  const std::string reg = std::to_string(regTime);
  const std::string id = "[0-9a-f]+", num = "[0-9]+";
  const std::regex visitRe("visit\\?n=andr_en&u=(" + id + ")&l=1&t=(" + num + ")&v=0\\.0\\.1&new=True");
  const std::regex stageRe("action\\?n=andr_en&v=0\\.0\\.1&t=(" + num + ")&u=(" + id + ")&op=stage%7C" + reg +
                           "%7Ccnt%3B%3B1%3B0%7C([a-z_0-9]+)");
  const std::regex finishRe("action\\?n=andr_en&u=(" + id + ")&l=1&t=(" + num +
                            ")&op=finish%7C%7Ccnt%3B%3B1%7C1_0");
  Lines stages, kinds;
  for (const std::string& line : server.requests()) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.rfind("GET /fw/", 0), 0u);
    ASSERT_EQ(line.substr(line.size() - 9), " HTTP/1.1");
    const std::string target = line.substr(8, line.size() - 17);
    std::smatch m;
    std::string u, t;
    if (std::regex_match(target, m, visitRe)) {
      kinds.push_back("visit");
      u = m[1], t = m[2];
    } else if (std::regex_match(target, m, stageRe)) {
      kinds.push_back("stage");
      stages.push_back(m[3]);
      t = m[1], u = m[2];
    } else if (std::regex_match(target, m, finishRe)) {
      kinds.push_back("finish");
      u = m[1], t = m[2];
    } else {
      ADD_FAILURE() << "unexpected request";
      continue;
    }
    EXPECT_EQ(u, device);
    EXPECT_GE(std::stoll(t), started - 1);
    EXPECT_LE(std::stoll(t), ended + 1);
    if (kinds.back() == "finish") stages.push_back("(finish)");
    if (kinds.back() == "visit") stages.push_back("(visit)");
  }
  // The funnel in its order, one visit on the first level start, the finish before level 1's
  // completion stage.
  Lines funnel;
  for (auto& s : stages)
    if (s[0] != '(') funnel.push_back(s);
  EXPECT_EQ(funnel, (Lines{"game_start", "play_pressed", "level_opened", "tutor_touched", "swiped_right",
                           "level_1_complete"}));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "visit"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "finish"), 1);
  EXPECT_TRUE(e2e::inOrder(stages, {"play_pressed", "(visit)", "level_opened"}));
  EXPECT_TRUE(e2e::inOrder(stages, {"swiped_right", "(finish)", "level_1_complete"}));
}

}  // namespace
