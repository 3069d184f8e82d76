/*
 * Checks the program's command line and input scripts at two levels. The parser and script player
 * tests call the classes directly and look at the values or exceptions they give. The Program
 * tests and the last one start the real game through runGame and judge it from outside, by exit
 * status, printed output and the files it leaves. Across them a status of 2 means arguments, a
 * script or a scene that cannot be used, and 1 a run that started but could not save its picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "platform/input/input_script.h"
#include "test_support.h"

using fw::CommandLine;

TEST(CommandLineParse, AcceptsEveryOptionAndRejectsBadOnes) {
  // Headless and dev stand alone while the other options here take the next word as their value,
  // so a flag that swallowed its neighbour would shift everything after it.
  CommandLine c = CommandLine::parse({"--scene", "X", "--headless", "--frames", "10", "--input", "i", "--record", "r",
                                      "--log", "l", "--dump", "d", "--data-dir", "dd", "--assets", "a", "--dev",
                                      "--lang", "ru", "--seed", "7", "--size", "1024x768", "--stats-url", "http://h/",
                                      "--screenshot", "s.png", "--at", "3"});
  EXPECT_EQ(c.scene, "X");
  EXPECT_TRUE(c.headless && c.dev);
  EXPECT_EQ(c.frames, 10);
  EXPECT_EQ(c.width, 1024);
  EXPECT_EQ(c.height, 768);
  EXPECT_EQ(c.seed, 7u);
  EXPECT_EQ(c.at, 3);

  // Some rows are well formed and still refused: a size of 10x10, and --screenshot or --at without
  // the other. In the last row an option's name must not be taken as the value of --scene.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--size", "big"}, {"--size", "10x10"},
      {"--lang", "de"}, {"--bogus"}, {"--screenshot", "x.png"}, {"--at", "3"}, {"--scene", "--headless"}};
  for (auto& args : bad) EXPECT_THROW(CommandLine::parse(args), std::invalid_argument) << args[0];
}

TEST(InputScriptParse, EveryLineKindAndErrorsWithLineNumbers) {
  // A "scene" line opens a new segment, so the three events before it form the first segment and
  // the three after it the second. Comment lines and trailing comments add no event.
  auto s = fw::InputScript::parse(
      "# comment\n"
      "0 key W\n"
      "5 touch 10 20   # trailing comment\n"
      "6 release\n"
      "scene LevelMenu\n"
      "3 swipe left\n"
      "4 click 1 2\n"
      "9 press Play again\n",
      "t.txt");
  ASSERT_EQ(s.segments.size(), 2u);
  EXPECT_EQ(s.segments[0].events.size(), 3u);
  EXPECT_EQ(s.segments[1].scene, "LevelMenu");
  // The text of a press runs to the end of the line, spaces included.
  EXPECT_EQ(s.segments[1].events[2].text, "Play again");
  EXPECT_EQ(s.segments[1].events[0].dir, fw::Vec2(-1, 0));

  const std::pair<const char*, const char*> bad[] = {
      {"x key W", "t.txt:1: expected a frame number"}, {"1 key Banana", "unknown key"},
      {"1 touch 1", "touch needs <x> <y>"},           {"1 swipe sideways", "swipe needs"},
      {"1 jump", "unknown event"},                    {"1 release now", "unexpected"},
      {"\n\n1 press", "t.txt:3: press needs"},        {"scene", "scene needs a name"}};
  for (auto& [text, msg] : bad) {
    try {
      fw::InputScript::parse(text, "t.txt");
      // Reached only when the bad script was accepted.
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(msg), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptPlayer, SwipeMovesSixtyPixelsOverThreeFramesThenLifts) {
  fw::Input::reset();
  fw::Screen::setSize(1280, 720);
  fw::ScriptPlayer p(fw::InputScript::parse("2 swipe right\n", "t"));
  std::vector<float> xs;
  std::vector<int> touching;
  for (uint64_t f = 0; f < 8; ++f) {
    fw::Input::beginFrame();
    // The last argument is true on the first frame only, which marks the start of the scene; the
    // script's frame numbers count from there.
    p.apply("S", f, f, f == 0);
    xs.push_back(fw::Input::touchPosition().x);
    touching.push_back(fw::Input::touchCount());
  }
  // The finger goes down in frame 2, moves in frames 3 to 5 and is up from frame 6. It starts at x
  // = 640, the middle of the 1280 wide screen, and ends at 700.
  EXPECT_EQ(touching, (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0}));
  EXPECT_FLOAT_EQ(xs[2], 640);
  EXPECT_FLOAT_EQ(xs[5], 700);
}

// Holds what the runs of the real program share: a temporary folder for scripts, logs and dumps,
// and the path of the test scenes.
class Program : public ::testing::Test {
 protected:
  fwtest::TempDir tmp;
  std::string fixtures = fwtest::sourceDir() + "/tests/scenes";
};

TEST_F(Program, BadArgumentsAndMissingScenesExitWithStatusTwoAndOneLine) {
  auto r = fwtest::runGame({"--frames", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--frames needs a whole number"), std::string::npos) << r.output;

  r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Nowhere", "--frames", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("Nowhere.json: no such scene"), std::string::npos) << r.output;

  // The first line is valid and the fault is on the second, so the message must name bad.txt:2.
  tmp.write("bad.txt", "0 key W\n1 fly\n");
  r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Fixture", "--input", tmp.file("bad.txt")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("bad.txt:2: unknown event"), std::string::npos) << r.output;
}

TEST_F(Program, ASceneNamedByDashDashSceneThatCannotBeBuiltExitsWithStatusTwo) {
  // Through a start scene, as the shipped game runs: its start-up goes on to --scene.
  tmp.write("assets/data/build.json", R"({"scenes": ["Start"]})");
  tmp.write("assets/scenes/Start.json", R"({"version": 1, "objects": [{"name": "Init", "components": [{"type": "InitStaticObjects"}]}]})");
  tmp.write("assets/scenes/Plain.json", R"({"version": 1, "objects": []})");
  tmp.write("assets/scenes/Unknown.json", R"({"version": 1, "objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  // The text breaks off after 27 characters, so the error is reported at column 28, just past the
  // end.
  tmp.write("assets/scenes/Cut.json", R"({"version": 1, "objects": [)");
  struct Case {
    const char* scene;
    int status;
    const char* message;
  } cases[] = {
      {"Plain", 0, nullptr},
      {"Unknown", 2, "Unknown.json: objects[0].components[0]: unknown component \"NoSuchType\"\n"},
      {"Cut", 2, "Cut.json: line 1, column 28: malformed JSON\n"},
      {"Nowhere", 2, "--scene Nowhere: no such scene\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // The 30 frames leave room for the start scene to run first and then go on to the scene asked
    // for.
    auto r = fwtest::runGame({"--headless", "--assets", tmp.file("assets"), "--scene", c.scene, "--frames", "30",
                              "--data-dir", tmp.file("data")});
    EXPECT_EQ(r.status, c.status) << r.output;
    // A null message is the case that must succeed; there only the status is checked.
    if (c.message) {
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
  }
}

TEST_F(Program, HeadlessRunLogsSceneAndDumpsIt) {
  auto r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Plain", "--frames", "5", "--log",
                            tmp.file("log.txt"), "--dump", tmp.file("dump.json"), "--data-dir", tmp.path()});
  // Stops here on failure, as the log and the dump read below come from a run that ended well.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(fwtest::readFile(tmp.file("log.txt")).find("SCENE Fixtures/Plain\n"), std::string::npos);
  auto dump = nlohmann::json::parse(fwtest::readFile(tmp.file("dump.json")));
  // The scene was asked for by its short name, and both the log and the dump give its full one.
  EXPECT_EQ(dump["scene"], "Fixtures/Plain");
  EXPECT_EQ(dump["objects"][0]["path"], "Holder");
}

// Headless, a screenshot without --frames is the whole run: it ends once the picture is saved, and
// a picture it could not save is a failure.
TEST_F(Program, HeadlessScreenshotEndsTheRunUnlessFramesAsksForMore) {
  auto r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Plain", "--screenshot", tmp.file("a.png"),
                            "--at", "3", "--data-dir", tmp.path()},
                           60);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(tmp.file("a.png")));

  // The folder missing/dir does not exist, so the picture cannot be written and the run must not
  // report success.
  r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Plain", "--screenshot",
                       tmp.file("missing/dir/b.png"), "--at", "3", "--data-dir", tmp.path()},
                      60);
  EXPECT_EQ(r.status, 1) << r.output;

  // Here --frames is given as well, so the picture at frame 3 is not the end of the run; it must
  // still be saved.
  r = fwtest::runGame({"--headless", "--assets", fixtures, "--scene", "Plain", "--screenshot", tmp.file("c.png"),
                       "--at", "3", "--frames", "20", "--log", tmp.file("log.txt"), "--data-dir", tmp.path()},
                      60);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(tmp.file("c.png")));
}

// --help names every option the parser takes, --version the game's and the libraries' versions;
// both exit 0 without starting the game.
TEST(CommandLineBinary, HelpListsEveryOptionAndVersionNamesTheLibraries) {
  fwtest::RunResult help = fwtest::runGame({"--help"});
  EXPECT_EQ(help.status, 0) << help.output;
  // Each name is searched for with a line break and two spaces in front, so it needs a help line
  // of its own; a mention inside another option's text does not count.
  for (const char* opt : {"--scene", "--headless", "--frames", "--input", "--record", "--log", "--dump", "--data-dir",
                          "--assets", "--dev", "--lang", "--seed", "--size", "--stats-url", "--screenshot", "--at",
                          "--help", "--version"})
    EXPECT_NE(help.output.find(std::string("\n  ") + opt), std::string::npos) << opt << " has no help line";

  fwtest::RunResult version = fwtest::runGame({"--version"});
  EXPECT_EQ(version.status, 0) << version.output;
  // rfind with position 0 finds the text only at the very start, so the game's name must be the
  // first thing printed.
  EXPECT_EQ(version.output.rfind("fallwise ", 0), 0u) << version.output;
  EXPECT_NE(version.output.find("Box2D 2."), std::string::npos) << version.output;
  EXPECT_NE(version.output.find("SDL 2."), std::string::npos) << version.output;
}
