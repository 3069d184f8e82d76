#pragma once
// Shared helpers for tests: a fresh engine and clock per test, files under a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/app_config.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "platform/window/display.h"

namespace fwtest {

inline std::string sourceDir() { return FALLWISE_SOURCE_DIR; }
inline std::string assetsDir() { return sourceDir() + "/assets"; }
// A white square picture, for pixel checks that must not depend on the art.
inline const char* const kSolidSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ffffff"/></svg>)";

// Resets the engine, clock, input and log; points the asset folder at the real assets.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::Engine::instance().reset();
    fw::Time::reset();
    fw::Input::reset();
    fw::Display::reset();
    fw::Log::clearRecent();
    fw::Resources::setRoot(assetsDir());
    // Reports from levels under test go to a closed local port, never out of the machine.
    fw::AppConfig::statsUrl = "http://127.0.0.1:9/";
  }
  void TearDown() override {
    fw::Engine::instance().reset();
    fw::Time::reset();
  }
  // Runs n whole frames of the engine.
  void frames(int n) {
    for (int i = 0; i < n; ++i) fw::Engine::instance().runFrame();
  }
  fw::Scene& newScene(const std::string& name = "Test") {
    fw::Engine::instance().setScene(std::make_unique<fw::Scene>(name));
    return *fw::Engine::instance().scene();
  }
};

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/fallwise-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& rel) const { return path_ + "/" + rel; }
  void write(const std::string& rel, const std::string& text) const;

 private:
  std::string path_;
};

// Runs the real program with these arguments; answers its exit status and what it printed
// (stdout and stderr together).
struct RunResult {
  int status = -1;
  std::string output;
};
RunResult runGame(const std::vector<std::string>& args, int timeoutSeconds = 120);
std::string readFile(const std::string& path);

// A shipped level: a catalogue entry (assets/data/levels.json) whose scene exists in
// assets/scenes/LevelsProduction/, with its index in the catalogue.
struct ShippedLevel {
  int index;
  std::string entry;
};
// Every shipped level in play order; fails the calling test when the catalogue cannot be read.
std::vector<ShippedLevel> shippedLevels();

}  // namespace fwtest
