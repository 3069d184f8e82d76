// The real program, headless, pressed through the menus by button captions; the log's "SCENE"
// lines tell where it went. Runs on a copy of the assets whose first two levels are small fixture
// levels (tests/scenes/ui): L00 is won by falling into the exit, L01 is lost in a pit.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> sceneLines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SCENE ", 0) == 0) out.push_back(line.substr(6));
  return out;
}

class MenuFlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = new fwtest::TempDir();
    fs::copy(fwtest::assetsDir(), assets_->path(), fs::copy_options::recursive);
    fs::path levels = fs::path(assets_->path()) / "scenes" / "LevelsProduction";
    fs::create_directories(levels);
    for (auto& e : fs::directory_iterator(fwtest::sourceDir() + "/tests/scenes/ui/LevelsProduction"))
      fs::copy_file(e.path(), levels / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    delete assets_;
    assets_ = nullptr;
  }

  // Runs the game on `data` with the script; answers the SCENE lines in order.
  std::vector<std::string> run(const std::string& data, const std::string& script, int frames,
                               std::vector<std::string> extra = {}) {
    std::string scriptFile = data + "/script.txt", logFile = data + "/log.txt";
    fs::create_directories(data);
    {
      std::ofstream(scriptFile) << script;
    }
    std::vector<std::string> args = {"--headless", "--assets", assets_->path(), "--data-dir", data, "--log", logFile,
                                      "--frames", std::to_string(frames), "--input", scriptFile,
                                      "--stats-url", "http://127.0.0.1:9/"};
    args.insert(args.end(), extra.begin(), extra.end());
    fwtest::RunResult r = fwtest::runGame(args);
    EXPECT_EQ(r.status, 0) << r.output;
    log_ = fwtest::readFile(logFile);
    return sceneLines(log_);
  }

  static inline fwtest::TempDir* assets_ = nullptr;
  std::string log_;
  fwtest::TempDir tmp_;
};

using Scenes = std::vector<std::string>;

TEST_F(MenuFlowTest, FirstPlayOfAnInstallationGoesToTheFirstComics) {
  // The comics loads once the play_pressed report has ended; the refused connection ends it
  // quickly, but in real time, so the run is given plenty of (fast, headless) frames.
  Scenes s = run(tmp_.file("data"), "5 press Play\n", 60000);
  EXPECT_EQ(s, (Scenes{"Start", "Comics/Intro"}));
  EXPECT_NE(log_.find("firstIn: True"), std::string::npos);
}

TEST_F(MenuFlowTest, PlayTakesOnePressWhileTheFirstComicsIsOnItsWay) {
  // More clicks on Play (at 640, 185) before the comics opens must not skip it for the menu.
  Scenes s = run(tmp_.file("data"), "5 press Play\n6 click 640 185\n8 click 640 185\n9 key Return\n", 60000);
  EXPECT_EQ(s, (Scenes{"Start", "Comics/Intro"}));
  EXPECT_EQ(log_.find("firstIn: False"), std::string::npos) << log_;
}

TEST_F(MenuFlowTest, AnUnreadableProgressFileIsToldToThePlayer) {
  std::string data = tmp_.file("data");
  fs::create_directories(data);
  std::ofstream(data + "/progress.db") << "not a database, not at all, not even close";
  Scenes s = run(data, "10 press OK\n20 press Play\n", 60000);
  EXPECT_NE(log_.find("PROGRESS LOST: told the player"), std::string::npos) << log_;
  EXPECT_EQ(s, (Scenes{"Start", "Comics/Intro"}));  // a first run again, once the notice is closed
}

TEST_F(MenuFlowTest, WinThenNextThenFailThenRestart) {
  std::string data = tmp_.file("data");
  Scenes s = run(data,
                 "scene LevelsProduction/L00_FirstFall\n"
                 "150 press Next\n"
                 "scene LevelsProduction/L01_Upside\n"
                 "150 press Restart\n",
                 600, {"--scene", "LevelsProduction/L00_FirstFall"});
  EXPECT_EQ(s, (Scenes{"Start", "LevelsProduction/L00_FirstFall", "LoadScene", "LevelsProduction/L01_Upside",
                       "LevelsProduction/L01_Upside"}));
}

TEST_F(MenuFlowTest, LaterRunsGoThroughTheLevelMenu) {
  std::string data = tmp_.file("data");
  // A player who has pressed Play before and won the first level.
  run(data, "", 200, {"--scene", "LevelsProduction/L00_FirstFall"});
  {
    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(data));
    store.setInt("firstin", 0);
    ASSERT_TRUE(store.flush());
  }
  Scenes s = run(data,
                 "5 press Play\n"
                 "scene LevelMenu\n"
                 "10 press 2\n",
                 400);
  EXPECT_EQ(s, (Scenes{"Start", "LevelMenu", "LoadScene", "LevelsProduction/L01_Upside"}));
  EXPECT_NE(log_.find("firstIn: False"), std::string::npos);
  // A locked level's button cannot be pressed: the menu stays.
  s = run(data, "5 press Play\nscene LevelMenu\n10 press 5\n", 120);
  EXPECT_EQ(s, (Scenes{"Start", "LevelMenu"}));
}

TEST_F(MenuFlowTest, PauseMenuAsksBeforeLeaving) {
  std::string data = tmp_.file("data");
  Scenes s = run(data,
                 "scene LevelsProduction/L00_FirstFall\n"
                 "10 key Escape\n"
                 "20 press Menu\n"
                 "30 press No\n"
                 "40 press Menu\n"
                 "50 press Yes\n",
                 400, {"--scene", "LevelsProduction/L00_FirstFall"});
  EXPECT_EQ(s, (Scenes{"Start", "LevelsProduction/L00_FirstFall", "LoadScene", "LevelMenu"}));
}

TEST_F(MenuFlowTest, UnknownSceneOnTheCommandLineIsAOneLineError) {
  fwtest::RunResult r = fwtest::runGame({"--headless", "--assets", assets_->path(), "--data-dir", tmp_.file("d"),
                                         "--frames", "30", "--scene", "NoSuchPlace"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("NoSuchPlace"), std::string::npos);
}

}  // namespace
