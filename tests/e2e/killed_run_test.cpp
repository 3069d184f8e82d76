// A run killed with SIGKILL in the middle of a level keeps the progress of the last win: level 0
// won by its shipped solution, Next to level 1, one swipe there, then kill -9. The store is then
// read directly and by a fresh run of the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "platform/http/local_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kFirst = "LevelsProduction/L00_FirstFall";
const std::string kSecond = "LevelsProduction/L01_Upside";

class KilledRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The game's log has a line `line` after the one that made `scene` the running scene.
  bool logShows(const std::string& scene, const std::string& line) const {
    for (auto& l : e2e::sceneSection(fwtest::readFile(log_), scene))
      if (l == line) return true;
    return false;
  }
  fwtest::TempDir tmp_;
  std::string log_ = tmp_.file("log.txt");
  pid_t pid_ = -1;
};

TEST_F(KilledRunTest, ProgressOfTheLastWinSurvivesAKillInTheNextLevel) {
  const std::string solution = e2e::levelSolution(fwtest::assetsDir(), "L00_FirstFall");
  ASSERT_FALSE(solution.empty()) << "no solution for L00_FirstFall";
  const std::string data = tmp_.file("data"), script = tmp_.file("script.txt");
  // In level 1: its tutorial window closed, gravity turned up, and then the level just runs on.
  std::ofstream(script) << e2e::winThenNext(solution) << "scene " << kSecond << "\n20 press Continue\n70 swipe up\n";
  const std::string stats = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";

  pid_ = e2e::spawnGame({"--headless", "--data-dir", data, "--log", log_, "--frames", "100000000", "--input", script,
                         "--stats-url", stats, "--scene", kFirst},
                        tmp_.file("out.txt"));
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(e2e::waitUntil([&] { return logShows(kSecond, "CALL CHANGE Up"); }, pid_, 40))
      << fwtest::readFile(log_) << fwtest::readFile(tmp_.file("out.txt"));
  ASSERT_EQ(::kill(pid_, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended before the kill";
  const std::string killedLog = fwtest::readFile(log_);
  EXPECT_EQ(e2e::sceneLines(killedLog), (Lines{"Start", kFirst, "LoadScene", kSecond}));
  EXPECT_NE(killedLog.find("STAT FINISH 0"), std::string::npos);

  // The file as the kill left it.
  {
    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(data));
    EXPECT_EQ(store.getString("zones"), "0:0.1,1.1");
    EXPECT_EQ(store.getInt("laststage", -1), 6);
  }

  // A fresh run finds level 2 of the menu open (level 1 of the catalogue) and level 3 closed.
  const std::string log2 = tmp_.file("log2.txt"), script2 = tmp_.file("script2.txt");
  std::ofstream(script2) << "scene LevelMenu\n10 press 3\n20 press 2\n";
  fwtest::RunResult r = fwtest::runGame({"--headless", "--data-dir", data, "--log", log2, "--frames", "600",
                                         "--input", script2, "--stats-url", stats, "--scene", "LevelMenu"},
                                        50);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = fwtest::readFile(log2);
  EXPECT_EQ(e2e::sceneLines(text), (Lines{"Start", "LevelMenu", "LoadScene", kSecond})) << text;
  EXPECT_EQ(e2e::failedPresses(text, ""), (Lines{"INPUT press \"3\" (line 2): no such button"}));
  EXPECT_EQ(text.find("STORE:"), std::string::npos) << text;
  for (auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << e.path();
  fw::KeyValueStore store;
  ASSERT_TRUE(store.open(data));
  EXPECT_EQ(store.getString("zones"), "0:0.1,1.1");
}

TEST_F(KilledRunTest, AKillAroundTheWinsSaveLeavesTheOldOrTheNewProgressWhole) {
  const std::string solution = e2e::levelSolution(fwtest::assetsDir(), "L00_FirstFall");
  ASSERT_FALSE(solution.empty()) << "no solution for L00_FirstFall";
  const std::string script = tmp_.file("script.txt");
  std::ofstream(script) << solution;
  const std::string stats = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";
  // The save comes 1 s of game time after the finish report, some tens of milliseconds of real
  // time headless: kills spread over that stretch land before, during and after it.
  const char* keys[] = {"immch", "playertype", "isnewuser", "regtime", "laststage", "firstin", "zones"};
  for (int delayMs : {0, 10, 20, 30, 35, 40, 45, 50, 60, 100}) {
    SCOPED_TRACE("kill " + std::to_string(delayMs) + " ms after the finish report");
    const std::string data = tmp_.file("data" + std::to_string(delayMs));
    pid_ = e2e::spawnGame({"--headless", "--data-dir", data, "--log", log_, "--frames", "100000000", "--input",
                           script, "--stats-url", stats, "--scene", kFirst},
                          tmp_.file("out.txt"));
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(e2e::waitUntil([&] { return logShows(kFirst, "STAT FINISH 0"); }, pid_, 40))
        << fwtest::readFile(log_);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;

    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(data));
    for (auto& e : fs::directory_iterator(data))
      EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << e.path();
    // Before the save nothing is stored; after it, every key of it.
    const bool saved = store.hasKey("zones");
    for (const char* k : keys) EXPECT_EQ(store.hasKey(k), saved) << k;
    if (saved) {
      EXPECT_EQ(store.getString("zones"), "0:0.1,1.1");
    }
  }
}

}  // namespace
