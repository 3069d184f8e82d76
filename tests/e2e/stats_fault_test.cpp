// The statistics service misbehaving in every way a network can, against the real program in a
// window (SDL's dummy video driver): the first Play goes on to the comics within its wait
// limit, no frame is held by the service, and closing the window ends the program at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "platform/http/local_http_server.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using fwtest::LocalHttpServer;

struct Fault {
  const char* name;
  std::optional<LocalHttpServer::Mode> mode;  // none: nothing listens, the connection is refused
};

// Frames of each scene after its first few: a scene's first frames load it and rasterise its
// sprites, which has nothing to do with the network.
constexpr int kSceneStartFrames = 4;

struct FrameTimes {
  double longest = 0;
  int frames = 0;
};

FrameTimes readFrameTimes(const std::string& path) {
  FrameTimes t;
  std::ifstream in(path);
  std::string line;
  int inScene = 0;
  while (std::getline(in, line)) {
    if (line.rfind("# scene ", 0) == 0) {
      inScene = 0;
      continue;
    }
    if (++inScene <= kSceneStartFrames) continue;
    t.longest = std::max(t.longest, std::stod(line));
    ++t.frames;
  }
  return t;
}

class StatsFaultTest : public ::testing::TestWithParam<Fault> {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  fwtest::TempDir tmp_;
  pid_t pid_ = -1;
};

TEST_P(StatsFaultTest, PlayGoesOnNoFrameIsHeldAndQuittingIsPrompt) {
  const Fault fault = GetParam();
  std::unique_ptr<LocalHttpServer> server;
  std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/";
  if (fault.mode) {
    server = std::make_unique<LocalHttpServer>(*fault.mode);
    url = server->url();
  }
  const std::string log = tmp_.file("log.txt"), script = tmp_.file("script.txt"), times = tmp_.file("frames.txt");
  std::ofstream(script) << "5 press Play\n";
  pid_ = e2e::spawnGame({"--data-dir", tmp_.file("data"), "--log", log, "--input", script, "--stats-url", url},
                        tmp_.file("out.txt"),
                        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "FALLWISE_FRAME_TIMES=" + times});
  ASSERT_GT(pid_, 0);
  auto logHas = [&](const std::string& line) {
    std::istringstream in(fwtest::readFile(log));
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  };

  ASSERT_TRUE(e2e::waitUntil([&] { return logHas("firstIn: True"); }, pid_, 30)) << fwtest::readFile(log);
  const auto pressed = Clock::now();
  ASSERT_TRUE(e2e::waitUntil([&] { return logHas("SCENE Comics/Intro"); }, pid_, 30)) << fwtest::readFile(log);
  const double waited = std::chrono::duration<double>(Clock::now() - pressed).count();
  // The limit is 1.5 s; the bound only tells it from the old wait of the whole timeout (8 s) on
  // a loaded test machine. The measurement is what the output shows.
  EXPECT_LT(waited, 5.0) << fault.name;

  // The comics play on while the reports are still out.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto closing = Clock::now();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);  // SDL turns it into the window's close request
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  const double quitting = std::chrono::duration<double>(Clock::now() - closing).count();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fwtest::readFile(tmp_.file("out.txt"));
  EXPECT_LT(quitting, 3.0) << fault.name;  // a quit held by a request waits out its timeout

  const FrameTimes frames = readFrameTimes(times);
  EXPECT_GT(frames.frames, 10);  // frames kept coming; their rate depends on the machine's load
  // A frame that waited on the network would take the connect or transfer timeout (seconds);
  // the bound leaves room for a busy test machine, the measurement is what the output shows.
  EXPECT_LT(frames.longest, 250.0) << fault.name;
  std::printf("[ measured ] %s: Play waited %.0f ms, longest frame %.1f ms over %d frames, quit in %.0f ms\n",
              fault.name, waited * 1000, frames.longest, frames.frames, quitting * 1000);
}

INSTANTIATE_TEST_SUITE_P(Service, StatsFaultTest,
                         ::testing::Values(Fault{"refused", std::nullopt}, Fault{"hang", LocalHttpServer::Mode::Hang},
                                           Fault{"drip", LocalHttpServer::Mode::Drip},
                                           Fault{"trickle", LocalHttpServer::Mode::Trickle},
                                           Fault{"reset", LocalHttpServer::Mode::Reset}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
