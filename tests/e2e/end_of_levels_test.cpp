// Where the levels run out, the real program says so with the coming-soon screen: after the last
// level and its closing comic, and after a level whose successor the catalogue names but the game
// does not have yet. Never the loading screen's "not ready" line, and the win is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct EndOfLevelsCase {
  const char* name;
  const char* level;         // played with its shipped solution
  const char* unbuiltEntry;  // renamed in the catalogue so that it has no scene ("" keeps it)
  const char* renamedTo;
  const char* comic;  // the closing comic tapped through on the way, or ""
};

class EndOfLevels : public ::testing::TestWithParam<EndOfLevelsCase> {};

TEST_P(EndOfLevels, GoingOnEndsAtTheComingSoonScreen) {
  const EndOfLevelsCase& c = GetParam();
  fwtest::TempDir tmp;
  std::string assets = fwtest::assetsDir();
  if (*c.unbuiltEntry) {
    // The shipped assets, hard-linked, with a catalogue naming a level that is not there.
    assets = tmp.file("assets");
    fs::copy(fwtest::assetsDir(), assets, fs::copy_options::recursive | fs::copy_options::create_hard_links);
    std::string catalogue = fwtest::readFile(fwtest::assetsDir() + "/data/levels.json");
    size_t at = catalogue.find(std::string("\"") + c.unbuiltEntry + "\"");
    ASSERT_NE(at, std::string::npos);
    catalogue.replace(at + 1, std::string(c.unbuiltEntry).size(), c.renamedTo);
    fs::remove(assets + "/data/levels.json");
    std::ofstream(assets + "/data/levels.json") << catalogue;
  }
  std::ostringstream script;
  script << fwtest::readFile(fwtest::assetsDir() + "/solutions/" + c.level + ".txt") << "\n900 press NextBtn\n";
  if (*c.comic) {
    script << "scene Comics/" << c.comic << "\n";
    for (int f = 30; f <= 900; f += 30) script << f << " key Return\n";
  }
  std::ofstream(tmp.file("play.txt")) << script.str();
  const std::string log = tmp.file("log.txt");
  auto r = fwtest::runGame({"--headless", "--assets", assets, "--data-dir", tmp.file("data"), "--frames", "2400",
                            "--no-stats", "--log", log, "--input", tmp.file("play.txt"), "--scene", c.level});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = fwtest::readFile(log);
  size_t soon = text.find("SCENE ComingSoon");
  EXPECT_NE(soon, std::string::npos) << text;
  EXPECT_EQ(text.find("LOAD FAILED"), std::string::npos) << text;
  if (*c.comic) {
    EXPECT_LT(text.find(std::string("SCENE Comics/") + c.comic), soon) << text;
  } else {
    EXPECT_NE(text.find(std::string("LEVEL NOT BUILT LevelsProduction/") + c.renamedTo), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EndOfLevels,
    ::testing::Values(EndOfLevelsCase{"AfterTheLastLevel", "L16_TheEye", "", "", "Finale"},
                      EndOfLevelsCase{"BeforeAnUnbuiltLevel", "L04_Needles", "L05_Bounce", "L05_NotBuiltYet", ""}),
    [](const ::testing::TestParamInfo<EndOfLevelsCase>& info) { return std::string(info.param.name); });

}  // namespace
