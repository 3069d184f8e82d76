#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/game_state.h"
#include "progress/content_assets.h"

namespace fwtest {

namespace {

// Every test runs with a game state of its own (progress, texts, comics schedule, loading
// target), made before the test's fixture and dropped after it: nothing to reset by hand.
class FreshGameState : public ::testing::EmptyTestEventListener {
  struct Held {
    fallwise::GameState game;
    fallwise::GameState::Installed installed{game};
  };
  void OnTestStart(const ::testing::TestInfo&) override { held_ = std::make_unique<Held>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { held_.reset(); }
  std::unique_ptr<Held> held_;
};

[[maybe_unused]] const bool freshGameStateListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGameState);
  return true;
}();

}  // namespace

// Tests build every template once more when it is first read, so a broken one fails where it is
// named (the game skips that build).
[[maybe_unused]] const bool kTemplatesChecked = (fw::Resources::setCheckTemplates(true), true);

std::vector<ShippedLevel> shippedLevels() {
  std::vector<ShippedLevel> out;
  auto catalogue = fallwise::LevelCatalogue::parse(readFile(assetsDir() + "/data/levels.json"));
  EXPECT_TRUE(catalogue) << "assets/data/levels.json";
  if (!catalogue) return out;
  for (int i = 0; i < catalogue->size(); ++i) {
    auto scene = catalogue->sceneOf(i);
    if (scene && std::filesystem::exists(assetsDir() + "/scenes/" + *scene + ".json"))
      out.push_back({i, *catalogue->entry(i)});
  }
  return out;
}

void TempDir::write(const std::string& rel, const std::string& text) const {
  std::filesystem::path p = std::filesystem::path(path_) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

RunResult runGame(const std::vector<std::string>& args, int timeoutSeconds) {
  std::string cmd = "timeout " + std::to_string(timeoutSeconds) + " '" FALLWISE_BINARY "'";
  for (auto& a : args) {
    std::string q;
    for (char c : a) q += (c == '\'' ? std::string("'\\''") : std::string(1, c));
    cmd += " '" + q + "'";
  }
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fwtest
