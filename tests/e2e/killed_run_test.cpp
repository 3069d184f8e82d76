// A run killed with SIGKILL in the middle of a level keeps the progress of the last win: level 0
// won by its shipped solution, Next to level 1, one swipe there, then kill -9. The store is then
// read directly and by a fresh run of the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "e2e/e2e_support.h"
#include "platform/http/local_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using e2e::kFirst;
using e2e::kSecond;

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

// A thousand kills at random moments of runs that win level 0, go on to level 1 and win it
// too (two saves each), four runs at a time, each worker on its own data directory kept from
// kill to kill. After every kill the store opens without being moved aside, holds all of a
// save or none of it, and never less progress than before.
TEST_F(KilledRunTest, AThousandKillsAtRandomMomentsNeverLoseOrBreakTheStore) {
  const std::string first = e2e::levelSolution(fwtest::assetsDir(), "L00_FirstFall");
  const std::string second = e2e::levelSolution(fwtest::assetsDir(), "L01_Upside");
  ASSERT_FALSE(first.empty() || second.empty());
  const std::string script = tmp_.file("script.txt");
  std::ofstream(script) << e2e::winThenNext(first) << second;
  const std::string stats = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";
  auto args = [&](const std::string& data) {
    return std::vector<std::string>{"--headless", "--data-dir", data, "--frames", "3000", "--input", script,
                                    "--stats-url", stats, "--scene", kFirst};
  };
  // How long a whole run takes here: kills fall anywhere in it, a little beyond its end too.
  const auto t0 = std::chrono::steady_clock::now();
  fwtest::RunResult whole = fwtest::runGame(args(tmp_.file("whole")));
  const double runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(whole.status, 0) << whole.output;
  {
    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(tmp_.file("whole")));
    ASSERT_EQ(store.getString("zones"), "0:0.1,1.1,2.1") << "the script no longer wins both levels";
  }

  const std::vector<std::string> order = {"", "0:0.1,1.1", "0:0.1,1.1,2.1"};
  const char* keys[] = {"immch", "playertype", "isnewuser", "regtime", "laststage", "firstin", "zones"};
  constexpr int kWorkers = 4, kKills = 1000;
  std::atomic<int> next{0}, killedInRun{0};
  std::mutex mu;
  std::vector<std::string> faults;
  auto worker = [&](int w) {
    std::mt19937 rng(20240 + w);
    // The load of a shared machine changes while the test runs, and runs with it: a kill that
    // comes after the run ended narrows this worker's window, one that lands widens it a little.
    // It settles where about one kill in six comes after the end, so the end is covered too.
    double window = runMs * 1.1;
    const std::string data = tmp_.file("data" + std::to_string(w));
    size_t reached = 0;
    for (int k; (k = next++) < kKills;) {
      pid_t pid = e2e::spawnGame(args(data), "/dev/null");
      if (pid <= 0) {
        std::lock_guard lock(mu);
        faults.push_back("kill " + std::to_string(k) + ": cannot start the game");
        return;
      }
      std::this_thread::sleep_for(
          std::chrono::duration<double, std::milli>(std::uniform_real_distribution<double>(0, window)(rng)));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (WIFSIGNALED(status)) {
        ++killedInRun;
        window = std::min(window * 1.02, runMs * 3);
      } else {
        window = std::max(window * 0.9, 20.0);
      }
      std::string fault;
      fw::KeyValueStore store;
      if (!store.open(data)) fault = "the store does not open";
      std::error_code ec;
      for (auto& e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().find(".broken-") != std::string::npos) fault = "moved aside: " + e.path().string();
      const bool saved = store.hasKey("zones");
      for (const char* key : keys)
        if (store.hasKey(key) != saved) fault = std::string("a save without \"") + key + "\"";
      auto at = std::find(order.begin(), order.end(), store.getString("zones"));
      if (at == order.end()) fault = "zones \"" + store.getString("zones") + "\"";
      else if (size_t(at - order.begin()) < reached) fault = "progress went back to \"" + *at + "\"";
      else reached = size_t(at - order.begin());
      if (!fault.empty()) {
        std::lock_guard lock(mu);
        faults.push_back("kill " + std::to_string(k) + " (worker " + std::to_string(w) + "): " + fault);
      }
      // Once both wins are stored nothing more is written: start that directory over.
      if (reached == order.size() - 1) {
        store.close();
        fs::remove_all(data, ec);
        reached = 0;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkers; ++w) threads.emplace_back(worker, w);
  for (auto& t : threads) t.join();
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
  // Kills must land inside runs, or the test proves little.
  EXPECT_GT(killedInRun.load(), kKills / 3);
  std::printf("[ measured ] %d kills, %d inside a run (a whole run takes %.0f ms)\n", kKills, killedInRun.load(), runMs);
}

}  // namespace
