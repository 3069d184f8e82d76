// Statistics off means off, for the real program: with the player's setting off or with
// --no-stats, a local statistics service receives nothing and the social SDK hears nothing
// while level 0 is played to a win; with the setting on the same run reports.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_support.h"
#include "e2e/ordered_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

struct Case {
  const char* name;
  const char* storedSettings;  // the "settings" value before the run, or null for none
  bool noStats;
  bool reports;
};

class PrivacyTest : public ::testing::TestWithParam<Case> {
 protected:
  fwtest::TempDir tmp_;
};

TEST_P(PrivacyTest, NothingLeavesTheGameWhileStatisticsAreOff) {
  const Case c = GetParam();
  const std::string entry = "L00_FirstFall";
  const std::string solution = e2e::levelSolution(fwtest::assetsDir(), entry);
  ASSERT_FALSE(solution.empty());
  const std::string data = tmp_.file("data"), log = tmp_.file("log.txt"), script = tmp_.file("script.txt");
  if (c.storedSettings) {
    fw::KeyValueStore store;
    ASSERT_TRUE(store.open(data));
    store.setString("settings", c.storedSettings);
    ASSERT_TRUE(store.flush());
  }
  std::ofstream(script) << solution;
  e2e::OrderedHttpServer server;
  std::vector<std::string> args = {"--headless", "--assets", fwtest::assetsDir(), "--data-dir", data, "--log", log,
                                   "--scene", "LevelsProduction/" + entry, "--input", script,
                                   "--frames", std::to_string(e2e::lastFrame(solution) + 240),
                                   "--stats-url", server.base()};
  if (c.noStats) args.push_back("--no-stats");
  fwtest::RunResult r = fwtest::runGame(args);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = fwtest::readFile(log);
  ASSERT_NE(text.find("STAT FINISH 0"), std::string::npos) << "level 0 was not won\n" << text;

  if (c.reports) {
    EXPECT_FALSE(server.requests().empty());
    EXPECT_NE(text.find("SDK EVENT Level_Win_1"), std::string::npos) << text;
    return;
  }
  EXPECT_EQ(server.requests(), std::vector<std::string>{});
  for (const std::string& line : e2e::lines(text)) {
    EXPECT_NE(line.rfind("SDK ", 0), 0u) << line;
    EXPECT_NE(line.rfind("WWW ", 0), 0u) << line;
  }
  // Progress is saved all the same, and the setting stays as it was.
  fw::KeyValueStore store;
  ASSERT_TRUE(store.open(data));
  EXPECT_EQ(store.getString("zones"), "0:0.1,1.1");
  if (c.storedSettings) {
    EXPECT_EQ(store.getString("settings"), c.storedSettings);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, PrivacyTest,
                         ::testing::Values(Case{"settingOff", R"({"sendStats": false})", false, false},
                                           Case{"noStats", nullptr, true, false},
                                           Case{"settingOn", R"({"sendStats": true})", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
