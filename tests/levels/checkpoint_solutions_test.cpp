// The second solutions of the levels with checkpoints (assets/solutions/<entry>.checkpoint.txt),
// played by the real program in English on a fresh data directory: the hero collects a data disk,
// dies, continues from the checkpoint in the character menu, and wins the level from there.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The index of the first line at or after `from` that is `want`, else -1.
int find(const std::vector<std::string>& log, const std::string& want, int from = 0) {
  for (int i = std::max(from, 0); i < int(log.size()); ++i)
    if (log[size_t(i)] == want) return i;
  return -1;
}

std::string checkpointSolution(const std::string& entry) {
  return fwtest::assetsDir() + "/solutions/" + entry + ".checkpoint.txt";
}

TEST(CheckpointSolutions, EachDiesOnceContinuesFromItsCheckpointAndWins) {
  fwtest::TempDir tmp;
  int played = 0;
  for (const fwtest::ShippedLevel& level : fwtest::shippedLevels()) {
    const std::string file = checkpointSolution(level.entry);
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(level.entry);
    ++played;
    const std::string data = tmp.file(level.entry), log = data + "/log.txt";
    fs::create_directories(data);
    fwtest::RunResult r = fwtest::runGame({"--headless", "--scene", "LevelsProduction/" + level.entry, "--data-dir", data,
                                           "--log", log, "--lang", "en", "--frames", "6000", "--input", file, "--stats-url",
                                           "http://127.0.0.1:9/"},
                                          300);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string text = fwtest::readFile(log);
    const std::vector<std::string> l = lines(text);
    const std::string scene = "SCENE LevelsProduction/" + level.entry, index = std::to_string(level.index);
    int entered = find(l, scene), disk = find(l, "found disk", entered), fail = find(l, "STAT FAIL " + index, disk);
    int again = find(l, scene, fail), win = find(l, "STAT FINISH " + index, again);
    ASSERT_GE(entered, 0) << text;
    EXPECT_GT(disk, entered) << "a disk before the death\n" << text;
    EXPECT_GT(fail, disk) << text;
    // Continue restarts the level itself, not through the loading screen, and it is won.
    EXPECT_GT(again, fail) << text;
    EXPECT_EQ(find(l, "SCENE LoadScene", fail), -1) << text;
    EXPECT_GT(win, again) << text;
    EXPECT_EQ(find(l, "STAT FAIL " + index, fail + 1), -1) << "one death only\n" << text;
    EXPECT_EQ(text.find("INPUT press"), std::string::npos) << "every button pressed was there\n" << text;
  }
  EXPECT_GT(played, 0) << "no checkpoint solution found";
}

// Every level that can be resumed has its die-and-continue solution.
TEST(CheckpointSolutions, EachResumableLevelHasOne) {
  for (const char* entry : {"L13_TheSpitter", "L14_Conveyor", "L16_TheEye"})
    EXPECT_TRUE(fs::exists(checkpointSolution(entry))) << entry;
}

}  // namespace
