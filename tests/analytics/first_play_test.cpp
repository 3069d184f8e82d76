// The first Play of an installation waits for its play_pressed report and then opens the
// opening comics, whatever the statistics service does: refuse the connection or never answer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "analytics/stat.h"
#include "platform/http/local_http_server.h"
#include "comics/comics_scheduler.h"
#include "platform/device/device.h"
#include "platform/engine/app_config.h"
#include "platform/http/http.h"
#include "platform/social/social_sdk.h"
#include "platform/storage/kv_store.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/translator.h"

namespace {

using fallwise::LocalSettings;
using fwtest::LocalHttpServer;

// Runs each test once per parameter, "refused" and "hang". The statistics client is pointed at
// this fixture's own http, so the time a report can take is set here and not by the game's
// defaults.
class FirstPlayTest : public fwtest::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Device::resetForTests();
    fw::Device::setDataDir(dir.path());
    fw::Prefs::close();
    fw::SocialSdk::resetForTests();
    fallwise::Stat::resetForTests();
    fallwise::Stat::useClient(&http);
    // Bounds the hanging case: the report fails after 400 ms, well inside the 5 s or more that the
    // test's waiting loop allows.
    http.setTotalTimeout(std::chrono::milliseconds(400));
  }
  void TearDown() override {
    fw::AppConfig::statsUrl.clear();
    // The engine's scene goes before Stat and the SDK are reset. The client is a member, so it is
    // still alive at this point and outlives the whole of TearDown.
    fw::Engine::instance().reset();
    fallwise::Stat::resetForTests();
    fw::SocialSdk::resetForTests();
    fw::Prefs::close();
    fw::Device::resetForTests();
    EngineTest::TearDown();
  }
  fwtest::TempDir dir;
  fw::HttpClient http;
};

TEST_P(FirstPlayTest, PlayGoesOnToTheComicsOnceTheReportHasEnded) {
  LocalHttpServer hanging(LocalHttpServer::Mode::Hang);
  const bool hang = std::string(GetParam()) == "hang";
  fw::AppConfig::statsUrl =
      hang ? hanging.url() : "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/";

  fw::Engine::instance().loadNow("Start");
  frames(2);
  ASSERT_TRUE(fallwise::localSettings().firstIn);
  ASSERT_TRUE(fw::ui::UISystem::pressByText(*fw::Engine::instance().scene(), fallwise::translator().getKey("play")));
  frames(1);
  EXPECT_EQ(fallwise::localSettings().lastStage, 1);  // play_pressed, recorded at once
  // Relies on these frames, run without sleeping, passing before the 400 ms timeout ends the
  // report.
  if (hang) {
    frames(100);  // the player waits on the start scene meanwhile
    EXPECT_EQ(fw::SceneManager::activeSceneName(), "Start");
  }
  // Up to 2500 rounds of one frame and a 2 ms sleep. The sleep gives the transfer real time to
  // fail, which stepping frames alone would not.
  for (int i = 0; i < 2500 && fw::SceneManager::activeSceneName() != "Comics/Intro"; ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "Comics/Intro");
  EXPECT_TRUE(fw::Log::contains("WWW Error: stage play_pressed"));
  EXPECT_EQ(fallwise::comicsScheduler().loadAfterComics, "LevelsProduction/L00_FirstFall");
  if (hang) {
    // Both requests reached the server although neither was answered, so the wait was on the
    // service and not on connecting.
    EXPECT_EQ(hanging.requestLines().size(), 2u);  // game_start, play_pressed
  }
}

INSTANTIATE_TEST_SUITE_P(Service, FirstPlayTest, ::testing::Values("refused", "hang"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
