/*
 * Drives a Stat component against a local HTTP server and checks what each report leaves behind:
 * the request line the server received, the SDK event, the log line and the stored last stage.
 * Transfers end in real time while results show up as frames run, so a test sends a report, steps
 * frames with frameUntil until its "WWW" line is logged, and only then compares lines() and
 * events(). Log, SDK, settings, address and build flag are global state, which SetUp and TearDown
 * put back around each test. Tests that move the asset folder reset Stat afterwards, before asking
 * for an address.
 */
#include "analytics/stat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/game_state.h"
#include "platform/http/local_http_server.h"
#include "platform/device/device.h"
#include "platform/engine/app_config.h"
#include "platform/http/http.h"
#include "platform/social/social_sdk.h"
#include "platform/storage/kv_store.h"
#include "progress/local_settings.h"
#include "test_support.h"

namespace {

using fallwise::LocalSettings;
using fallwise::Stat;
using fwtest::LocalHttpServer;

// Common ground for the tests: a temporary data folder, an initialised SDK, a server that answers
// 200 and a reporter in a fresh scene. A test that needs another service only changes
// AppConfig::statsUrl, which the reports follow from then on.
class StatTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Device::resetForTests();
    fw::Device::setDataDir(dir.path());
    fw::Prefs::close();
    Stat::resetForTests();
    fw::Time::setDevelopmentBuild(false);
    fw::SocialSdk::resetForTests();
    fw::SocialSdk::init("test-app", "en_US");
    // A client of the test's own, one transfer at a time, so requests reach the server in the
    // order they were sent.
    fallwise::Stat::useClient(&http);
    http.setMaxParallel(1);
    // Shorter than frameUntil's default limit of 5000 ms, so a transfer that gets no answer is
    // logged as an error before the wait gives up.
    http.setTotalTimeout(std::chrono::milliseconds(1500));
    fw::AppConfig::statsUrl = server.url();
    stat = newScene().createObject("Reporter")->addComponent<Stat>();
    id = fw::Device::deviceUniqueIdentifier();
  }
  void TearDown() override {
    fw::AppConfig::statsUrl.clear();
    fw::Time::setDevelopmentBuild(false);
    fw::SocialSdk::resetForTests();
    fw::Prefs::close();
    Stat::resetForTests();
    fw::Device::resetForTests();
    EngineTest::TearDown();
  }
  // Runs frames (with a little real time for the worker) until the log has the line.
  bool frameUntil(const std::string& line, int limitMs = 5000) {
    // Counts only the sleeps, so 5000 means up to 2500 frames and at least 5 s. Called with a line
    // that is not logged, such as "never", it serves as a short pause: a limit of 5 gives three
    // rounds (0, 2, 4).
    for (int waited = 0; waited < limitMs; waited += 2) {
      frames(1);
      if (fw::Log::contains(line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The request lines with every t=<seconds> checked against the clock and replaced by t=T.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    // The leading ? or & is part of the match, so only a parameter called exactly t is found; $1
    // puts that separator back in the replacement.
    const std::regex t("([?&]t=)([0-9]+)");
    for (std::string l : server.requestLines()) {
      std::smatch m;
      if (std::regex_search(l, m, t)) {
        // The real value is checked here because the replacement then hides it. Without the
        // replacement, two equal reports sent in different seconds would compare as different.
        EXPECT_NEAR(std::stoll(m[2]), fw::Time::utcNowSeconds(), 60) << l;
      }
      l = std::regex_replace(l, t, "$1T");
      out.push_back(l);
    }
    return out;
  }
  // Flattens each event to its name followed by " key=value" for each parameter, for example
  // "AchievedLevel fb_level=1", so that whole event lists can be compared at once.
  static std::vector<std::string> events() {
    std::vector<std::string> out;
    for (auto& e : fw::SocialSdk::recentEvents()) {
      std::string s = e.name;
      for (auto& [k, v] : e.params) s += " " + k + "=" + v;
      out.push_back(s);
    }
    return out;
  }
  // Position of a log line among the recent ones (-1 when absent).
  static int logIndex(const std::string& line) {
    // Compares whole lines and returns the first match, which is what the order checks need.
    const auto& r = fw::Log::recent();
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i] == line) return int(i);
    return -1;
  }
  std::string get(const std::string& pathAndQuery) const { return "GET /" + pathAndQuery + " HTTP/1.1"; }

  fwtest::TempDir dir;
  fw::HttpClient http;
  LocalHttpServer server{LocalHttpServer::Mode::Ok};
  // Belongs to the scene created in SetUp, so it must not be used once that scene has been
  // replaced.
  Stat* stat = nullptr;
  std::string id;
};

TEST_F(StatTest, StageNamesAndTheirValues) {
  using S = Stat::Stage;
  const std::pair<S, const char*> cases[] = {
      {S::game_start, "game_start"},       {S::play_pressed, "play_pressed"}, {S::level_opened, "level_opened"},
      {S::tutor_touched, "tutor_touched"}, {S::swiped_right, "swiped_right"}, {S::swiped_up, "swiped_up"}};
  // The level 7 is passed on purpose: these six names must come out the same whatever the level.
  for (auto [s, name] : cases) EXPECT_EQ(Stat::stageName(s, 7), name);
  EXPECT_EQ(int(S::level_complete), 6);
  // Levels count from 0 in the code and from 1 in the name, so 0 gives level_1 and 15 gives
  // level_16.
  EXPECT_EQ(Stat::stageName(S::level_complete, 0), "level_1_complete");
  EXPECT_EQ(Stat::stageName(S::level_complete, 15), "level_16_complete");
  // A number outside the named stages gives an empty name.
  EXPECT_EQ(Stat::stageName(S(9)), "");
  EXPECT_NEAR(Stat::currentTime(), fw::Time::utcNowSeconds(), 2);
}

TEST_F(StatTest, AFirstWinOfLevelZeroSendsFinishThenStage) {
  // Pinned so that the expected stage request can be written out: decoded, its op reads
  // stage|1700000000|cnt;;1;0|level_1_complete.
  fallwise::localSettings().regTime = 1700000000;
  // The win flow's order (a first win also reports the achievement, which sends nothing).
  stat->finish(0);
  stat->achieved(0);
  stat->stage(Stat::Stage::level_complete, 0);
  // The stage was sent last and the client runs one transfer at a time, so once it is answered the
  // finish report has ended too and can be checked without another wait.
  ASSERT_TRUE(frameUntil("WWW Ok!: stage level_1_complete"));
  EXPECT_TRUE(fw::Log::contains("WWW Ok!: finish"));
  EXPECT_TRUE(fw::Log::contains("STAT FINISH 0"));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         get("action?n=andr_en&u=" + id + "&l=1&t=T&op=finish%7C%7Ccnt%3B%3B1%7C1_0"),
                         get("action?n=andr_en&v=0.0.1&t=T&u=" + id +
                             "&op=stage%7C1700000000%7Ccnt%3B%3B1%3B0%7Clevel_1_complete"),
                     }));
  EXPECT_EQ(fallwise::localSettings().lastStage, 6);
  EXPECT_EQ(events(), (std::vector<std::string>{"Level_Win_1", "AchievedLevel fb_level=1"}));
  // The win event, the finish report, the achievement: in this order.
  const int win = logIndex("SDK EVENT Level_Win_1"), finish = logIndex("STAT FINISH 0"),
            achieved = logIndex("SDK EVENT AchievedLevel fb_level=1");
  // Needed because logIndex gives -1 for a missing line, which would pass the first comparison
  // below. With win at 0 or more, the two EXPECT_LT also prove that the other lines exist.
  EXPECT_GE(win, 0);
  EXPECT_LT(win, finish);
  EXPECT_LT(finish, achieved);
}

TEST_F(StatTest, ASecondWinSendsTheSameRequests) {
  fallwise::localSettings().regTime = 42;
  for (int win = 0; win < 2; ++win) {
    stat->finish(0);
    // Only the first win reports the achievement, so the expected events hold it once between two
    // Level_Win_1.
    if (win == 0) stat->achieved(0);
    stat->stage(Stat::Stage::level_complete, 0);
  }
  // Waits by counting requests, since the second round logs the same lines as the first and a
  // search of the log could not tell them apart. Each of the 400 rounds pauses for three frames.
  for (int i = 0; i < 400 && server.requestLines().size() < 4; ++i) frameUntil("never", 5);
  auto l = lines();
  // Stops the test when requests are missing; the lines below index up to l[3].
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], l[2]);
  EXPECT_EQ(l[1], l[3]);
  EXPECT_NE(l[1].find("op=stage%7C42%7C"), std::string::npos);
  EXPECT_EQ(events(), (std::vector<std::string>{"Level_Win_1", "AchievedLevel fb_level=1", "Level_Win_1"}));
}

TEST_F(StatTest, AFailureOfLevelFourSendsLevelFiveTwice) {
  stat->fail(4);
  ASSERT_TRUE(frameUntil("WWW Ok!: fail"));
  EXPECT_TRUE(fw::Log::contains("STAT FAIL 4"));
  EXPECT_EQ(events(), (std::vector<std::string>{"Level_Lose_5"}));
  // Level 4 appears as 5 in three places: the event name, the l parameter and the 5_0 at the end
  // of op.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         get("action?n=andr_en&u=" + id + "&l=5&t=T&op=fail_level%7C%7Ccnt%3B%3B1%7C5_0")}));
}

TEST_F(StatTest, VisitsOfANewAndOfAReturningPlayer) {
  // SetUp leaves the store closed; it has to be open here so that the settings saved below survive
  // into the second half.
  ASSERT_TRUE(fw::Prefs::open(dir.path()));
  fallwise::localSettings().load();
  fallwise::localSettings().setAllowLevel(0, 1, true);
  stat->visit();
  ASSERT_TRUE(frameUntil("WWW Ok!: visit"));
  fallwise::localSettings().save();  // the next run finds the cleared new-user flag

  // Closing, reopening and loading again stands in for a restart: the second visit sees only what
  // was saved.
  fw::Prefs::close();
  ASSERT_TRUE(fw::Prefs::open(dir.path()));
  fallwise::localSettings().load();
  // Without this the first visit's line would still be in the log and the second wait would end
  // before its request was answered.
  fw::Log::clearRecent();
  stat->visit();
  ASSERT_TRUE(frameUntil("WWW Ok!: visit"));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         get("visit?n=andr_en&u=" + id + "&l=2&t=T&v=0.0.1&new=True"),
                         get("visit?n=andr_en&u=" + id + "&l=2&t=T&v=0.0.1&new=False"),
                     }));
}

TEST_F(StatTest, WithoutTheSdkTheEventsAreSkippedAndTheRequestsSentAllTheSame) {
  // Undoes the init made in SetUp, so the reporter runs with an SDK that was never started.
  fw::SocialSdk::resetForTests();
  stat->finish(2);
  stat->achieved(2);
  stat->fail(2);
  ASSERT_TRUE(frameUntil("WWW Ok!: fail"));
  EXPECT_TRUE(frameUntil("WWW Ok!: finish"));
  EXPECT_TRUE(events().empty());
  // Two requests for three calls: achieved() is an SDK event only and sends nothing to the server.
  EXPECT_EQ(server.requestLines().size(), 2u);
}

TEST_F(StatTest, AStageIsRecordedAtOnceAndItsCallbackRunsAfterTheRequest) {
  int calls = 0;
  stat->stage(Stat::Stage::play_pressed, 0, [&] { ++calls; });
  EXPECT_EQ(fallwise::localSettings().lastStage, 1);
  // Still 0 right after the call: the stage is stored inside stage(), while the callback waits for
  // the request to end.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(frameUntil("WWW Ok!: stage play_pressed"));
  EXPECT_EQ(calls, 1);
  // A few more frames show that the callback is not run again once the report is over.
  frames(3);
  EXPECT_EQ(calls, 1);
}

// Play on a first run waits for the play_pressed report and then goes on, however it ended.
TEST_F(StatTest, TheCallbackRunsWhenTheServiceRefusesOrNeverAnswers) {
  LocalHttpServer hanging(LocalHttpServer::Mode::Hang);
  const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/";
  http.setTotalTimeout(std::chrono::milliseconds(400));
  for (const std::string& base : {refused, hanging.url()}) {
    SCOPED_TRACE(base);
    // Both passes wait for the same error line, so the second would match the first one's at once
    // if the log were kept.
    fw::Log::clearRecent();
    fw::AppConfig::statsUrl = base;
    bool wentOn = false;
    stat->stage(Stat::Stage::play_pressed, 0, [&] { wentOn = true; });
    ASSERT_TRUE(frameUntil("WWW Error: stage play_pressed"));
    // Checked without running another frame: by the time the error line is seen, the callback must
    // already have run.
    EXPECT_TRUE(wentOn);
    EXPECT_FALSE(fw::Log::contains("WWW Ok!: stage play_pressed"));
  }
  // Only the second pass can reach this server. Its one request shows that the report was sent
  // once and not retried after the timeout.
  EXPECT_EQ(hanging.requestLines().size(), 1u);
}

TEST_F(StatTest, AnErrorAnswerIsAFailedReport) {
  LocalHttpServer failing(LocalHttpServer::Mode::Status, 500);
  fw::AppConfig::statsUrl = failing.url();
  stat->visit();
  // The server did answer, but a status of 500 takes the same path as a refused connection,
  // "Error" and not "Ok!".
  ASSERT_TRUE(frameUntil("WWW Error: visit"));
  EXPECT_EQ(failing.requestLines().size(), 1u);
}

TEST_F(StatTest, ASceneChangeEndsTheWaitAndItsCallback) {
  LocalHttpServer hanging(LocalHttpServer::Mode::Hang);
  fw::AppConfig::statsUrl = hanging.url();
  http.setTotalTimeout(std::chrono::milliseconds(300));
  bool ran = false;
  stat->stage(Stat::Stage::game_start, 0, [&] { ran = true; });
  // Lets the request reach the server first, so that the scene change falls in the middle of the
  // wait and not before the transfer has started.
  for (int i = 0; i < 200 && hanging.requestLines().empty(); ++i) frameUntil("never", 5);
  newScene("Other");
  // The reporter went with its scene; clearing the pointer keeps it from being used after that.
  stat = nullptr;
  // Waits 1000 ms, longer than the 300 ms timeout, so the transfer's end falls within this time
  // and would be logged if anything were still waiting for it.
  EXPECT_FALSE(frameUntil("WWW Error: stage game_start", 1000));
  EXPECT_FALSE(ran);
}

// The addresses: settings of the asset folder, the test one in a development build, and the
// command line over both.
TEST_F(StatTest, TheAddressInUse) {
  fwtest::TempDir assets;
  assets.write("data/settings.json", R"({"statsUrl": "http://rel.example/api", "statsTestUrl": "http://dev.example/"})");
  fw::Resources::setRoot(assets.path());
  // Comes after the asset root has moved, so that no address held from the earlier root carries
  // over into the cases.
  Stat::resetForTests();
  struct Case {
    std::string override;
    bool dev;
    std::string base;
  };
  // The rows also fix the trailing slash: an address ending in "api" or "x" gains one, while an
  // address that already has one keeps it unchanged.
  const Case cases[] = {
      {"", false, "http://rel.example/api/"},
      {"", true, "http://dev.example/"},
      {"http://cli.example/x", false, "http://cli.example/x/"},
      {"http://cli.example/", true, "http://cli.example/"},
  };
  for (const auto& c : cases) {
    fw::AppConfig::statsUrl = c.override;
    fw::Time::setDevelopmentBuild(c.dev);
    EXPECT_EQ(Stat::baseURL(), c.base) << c.override << " " << c.dev;
  }
  // The last case left an override and the development flag set; these two still give the folder's
  // own addresses, with the slash added.
  EXPECT_EQ(Stat::releaseURL(), "http://rel.example/api/");
  EXPECT_EQ(Stat::debugURL(), "http://dev.example/");
}

TEST_F(StatTest, ADevelopmentBuildSendsToTheTestAddress) {
  fwtest::TempDir assets;
  const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/";
  // The release address is a closed port and the test address is the live server, so a report sent
  // to the wrong one logs an error and the waits below fail.
  assets.write("data/settings.json", R"({"statsUrl": ")" + refused + R"(", "statsTestUrl": ")" + server.url() + R"("})");
  fw::Resources::setRoot(assets.path());
  Stat::resetForTests();
  // SetUp put the server's address here, and an override wins over both addresses of the settings
  // file.
  fw::AppConfig::statsUrl.clear();
  fw::Time::setDevelopmentBuild(true);
  stat->fail(0);
  stat->stage(Stat::Stage::swiped_up);
  // Requests run side by side: wait for both answers, not just the last one sent.
  ASSERT_TRUE(frameUntil("WWW Ok!: stage swiped_up"));
  ASSERT_TRUE(frameUntil("WWW Ok!: fail"));
  EXPECT_EQ(server.requestLines().size(), 2u);
}

TEST_F(StatTest, WithNoAddressNothingIsSentAndCallbacksStillRun) {
  fwtest::TempDir assets;
  // The folder is empty: with no settings file and no override there is no address to send to.
  fw::Resources::setRoot(assets.path());
  Stat::resetForTests();
  fw::AppConfig::statsUrl.clear();
  EXPECT_EQ(Stat::baseURL(), "");
  bool ran = false;
  stat->stage(Stat::Stage::game_start, 0, [&] { ran = true; });
  stat->visit();
  frames(3);
  EXPECT_TRUE(ran);
  // rfind with position 0 only tests how a line begins, so this asserts that no recent line is a
  // request result, neither "Ok!" nor "Error".
  for (const std::string& line : fw::Log::recent()) EXPECT_EQ(line.rfind("WWW", 0), std::string::npos) << line;
}

}  // namespace

namespace {

// Statistics off, by the player's setting or by --no-stats: every report stays home, the SDK
// hears nothing, and a report's callback still runs so play goes on.
TEST_F(StatTest, OffMeansNoRequestAndNoSdkEvent) {
  for (bool byCommandLine : {false, true}) {
    SCOPED_TRACE(byCommandLine ? "--no-stats" : "setting off");
    // The first pass has noStats false and sendStats false, the second has both true, so in each
    // pass exactly one of the two switches turns reports off.
    fallwise::gameState().noStats = byCommandLine;
    fallwise::userSettings().sendStats = byCommandLine;  // either one alone is enough
    EXPECT_FALSE(Stat::allowed());
    bool ran = false;
    stat->visit();
    stat->finish(0);
    stat->fail(1);
    stat->achieved(0);
    stat->stage(Stat::Stage::play_pressed, 0, [&] { ran = true; });
    frames(3);
    // Gives a request that was sent by mistake the real time to reach the server; checking
    // straight away could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    frames(2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(server.requestLines(), std::vector<std::string>{});
    EXPECT_EQ(events(), std::vector<std::string>{});
    EXPECT_EQ(fallwise::localSettings().lastStage, 1);  // the funnel goes on in the game
  }
  // Back on: the same reports go out.
  fallwise::gameState().noStats = false;
  fallwise::userSettings().sendStats = true;
  stat->finish(0);
  ASSERT_TRUE(frameUntil("WWW Ok!: finish"));
  // Exactly one request: the reports made while statistics were off were dropped, not kept back
  // and sent later.
  EXPECT_EQ(server.requestLines().size(), 1u);
  EXPECT_EQ(events(), std::vector<std::string>{"Level_Win_1"});
}

}  // namespace
