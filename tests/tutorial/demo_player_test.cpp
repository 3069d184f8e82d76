// "Show me", played by the real program: the demonstration wins every shipped level, its win
// changes nothing (store, statistics server), a real win afterwards counts, any input ends it,
// and a level without a solution has no button.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/http/local_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Played {
  std::string log, zones;
  nlohmann::json dump;
};

class ShowMe : public ::testing::Test {
 protected:
  Played play(const std::string& entry, const std::string& script, int frames, const std::string& statsUrl = "http://127.0.0.1:9/",
           const std::string& assets = fwtest::assetsDir()) {
    std::string dir = tmp.path() + "/" + std::to_string(runs++);
    fs::create_directories(dir);
    tmp.write(dir.substr(tmp.path().size() + 1) + "/s.txt", script);
    auto r = fwtest::runGame({"--headless", "--assets", assets, "--scene", "LevelsProduction/" + entry, "--data-dir", dir,
                              "--log", dir + "/log.txt", "--input", dir + "/s.txt", "--frames", std::to_string(frames),
                              "--stats-url", statsUrl, "--dump", dir + "/dump.json"});
    EXPECT_EQ(r.status, 0) << r.output;
    Played out;
    out.log = fwtest::readFile(dir + "/log.txt");
    out.dump = nlohmann::json::parse(fwtest::readFile(dir + "/dump.json"), nullptr, false);
    fw::KeyValueStore store;
    if (store.open(dir)) out.zones = store.getString("zones");
    return out;
  }

  // The fields of component `type` on the object at `path` in a dump.
  static nlohmann::json component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    for (auto& o : dump["objects"])
      if (o["path"] == path)
        for (auto& c : o["components"])
          if (c["type"] == type) return c;
    return {};
  }
  static bool active(const nlohmann::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
      if (o["path"] == path) return o["active"].get<bool>();
    return false;
  }
  static std::string after(const std::string& log, const std::string& mark) {
    size_t at = log.find(mark);
    return at == std::string::npos ? std::string() : log.substr(at);
  }
  static std::string pauseAndShow(const std::string& entry) {
    return "scene LevelsProduction/" + entry + "\n10 key Escape\n20 press ShowMeBtn\n";
  }

  fwtest::TempDir tmp;
  int runs = 0;
};

TEST_F(ShowMe, TheDemonstrationWinsEveryShippedLevelAndOffersOnlyRestartAndMenu) {
  for (const auto& [index, entry] : fwtest::shippedLevels()) {
    SCOPED_TRACE(entry);
    Played r = play(entry, pauseAndShow(entry), 1700);
    EXPECT_NE(r.log.find("DEMO solutions/" + entry), std::string::npos) << r.log;
    nlohmann::json lm = component(r.dump, "LevelManager", "LevelManager");
    EXPECT_EQ(lm["demo"], true);
    EXPECT_EQ(lm["winCalled"], true) << r.log;
    EXPECT_EQ(r.log.find("STAT FINISH"), std::string::npos) << r.log;
    EXPECT_TRUE(active(r.dump, "WinMenu/RestartBtn"));
    EXPECT_FALSE(active(r.dump, "WinMenu/NextBtn"));
  }
}

TEST_F(ShowMe, ADemoWinLeavesStoreAndServerAloneAndARealWinAfterwardsCounts) {
  const std::string entry = "L02_LooseEnds";
  fwtest::LocalHttpServer server(fwtest::LocalHttpServer::Mode::Ok);
  // The same frames with the pause menu only: what the level start itself reports.
  Played plain = play(entry, "scene LevelsProduction/" + entry + "\n10 key Escape\n", 960, server.url());
  size_t before = server.requestLines().size();
  ASSERT_GT(before, 0u) << "the level start reports nothing: the comparison below would prove nothing";
  Played demo = play(entry, pauseAndShow(entry), 960, server.url());
  std::vector<std::string> lines = server.requestLines();
  std::vector<std::string> demoLines(lines.begin() + long(before), lines.end());
  // (At most: a request still in flight when a run ends is cancelled, never sent.)
  EXPECT_LE(demoLines.size(), before) << "the demonstration sent requests of its own";
  for (const std::string& l : demoLines) {
    EXPECT_EQ(l.find("finish"), std::string::npos) << l;
    EXPECT_EQ(l.find("complete"), std::string::npos) << l;
  }
  EXPECT_EQ(component(demo.dump, "LevelManager", "LevelManager")["winCalled"], true) << demo.log;
  EXPECT_EQ(demo.zones, plain.zones) << "the demonstration saved progress";
  EXPECT_EQ(demo.zones.find("3.1"), std::string::npos) << demo.zones;
  EXPECT_EQ(demo.log.find("STAT "), std::string::npos) << demo.log;

  // Restart on the demonstration's win menu, then the player wins for real: reported (whether
  // the request gets out before the run's last frame is up to the machine) and saved.
  std::string solution = fwtest::readFile(fwtest::assetsDir() + "/solutions/" + entry + ".txt");
  Played real = play(entry, pauseAndShow(entry) + "scene LevelsProduction/" + entry + "\n940 press RestartBtn\n" + solution, 2000,
                  server.url());
  EXPECT_NE(real.log.find("STAT FINISH 2"), std::string::npos) << real.log;
  EXPECT_NE(real.zones.find("3.1"), std::string::npos) << real.zones;
  EXPECT_EQ(component(real.dump, "LevelManager", "LevelManager")["demo"], false);
}

TEST_F(ShowMe, AnyTapOrKeyEndsTheDemonstrationAndRestartsTheLevelForThePlayer) {
  const std::string entry = "L02_LooseEnds";
  for (const char* input : {"key Space", "key Escape", "key W", "click 300 300"}) {
    SCOPED_TRACE(input);
    // The demonstration turns gravity left at 30 and down at 200; the input comes at 100.
    Played r = play(entry, pauseAndShow(entry) + "scene LevelsProduction/" + entry + "\n100 " + input + "\n", 600);
    std::string rest = after(r.log, "DEMO END");
    ASSERT_FALSE(rest.empty()) << r.log;
    EXPECT_NE(rest.find("SCENE LevelsProduction/" + entry), std::string::npos) << rest;
    // Past the restart nobody plays: only the level's own start direction.
    std::istringstream in(after(rest, "SCENE "));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("CALL CHANGE", 0) == 0) {
        EXPECT_EQ(line, "CALL CHANGE Down");
      }
    EXPECT_EQ(component(r.dump, "LevelManager", "LevelManager")["demo"], false);
    EXPECT_FALSE(active(r.dump, "DemoBanner"));
  }
}

TEST_F(ShowMe, ALevelWithoutASolutionHasNoButton) {
  // The real assets without their solutions.
  fs::create_directories(tmp.file("assets"));
  for (const auto& e : fs::directory_iterator(fwtest::assetsDir()))
    if (e.path().filename() != "solutions") fs::create_directory_symlink(e.path(), tmp.file("assets/" + e.path().filename().string()));
  Played r = play("L02_LooseEnds", pauseAndShow("L02_LooseEnds"), 60, "http://127.0.0.1:9/", tmp.file("assets"));
  EXPECT_NE(r.log.find("INPUT press \"ShowMeBtn\" (line 3): no such button"), std::string::npos) << r.log;
  EXPECT_FALSE(active(r.dump, "PauseMenu/ShowMeBtn"));
  EXPECT_TRUE(active(r.dump, "PauseMenu/PersBtn"));
}

}  // namespace
