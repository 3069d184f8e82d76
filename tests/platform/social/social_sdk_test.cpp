/*
 * Checks that SocialSdk takes events only after init, writes one log line for each call it accepts
 * and keeps a limited list of recent events. Its state and the log are shared by the whole
 * program, so the fixture clears them before each test.
 */
#include "platform/social/social_sdk.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"

using fw::SocialSdk;

namespace {

class SocialSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SocialSdk::resetForTests();
    fw::Log::clearRecent();
  }
  void TearDown() override { SocialSdk::resetForTests(); }
};

}  // namespace

TEST_F(SocialSdkTest, EventsBeforeInitAreDropped) {
  EXPECT_FALSE(SocialSdk::isInitialized());
  SocialSdk::logAppEvent("Level_Win_1");
  SocialSdk::activateApp();
  EXPECT_TRUE(SocialSdk::recentEvents().empty());
  EXPECT_EQ(SocialSdk::activationCount(), 0);
  EXPECT_TRUE(fw::Log::contains("SDK EVENT dropped (not initialised): Level_Win_1"));
}

TEST_F(SocialSdkTest, InitActivateAndEventsAreLoggedInOneLineEach) {
  bool completed = false;
  // The callback has run by the time init returns, and init already counts as done inside it, or
  // activateApp() would be dropped.
  SocialSdk::init("123456", "en_US", [&] {
    completed = true;
    SocialSdk::activateApp();
  });
  EXPECT_TRUE(completed);
  EXPECT_TRUE(SocialSdk::isInitialized());
  EXPECT_EQ(SocialSdk::locale(), "en_US");
  EXPECT_EQ(SocialSdk::activationCount(), 1);

  SocialSdk::logAppEvent("Level_Win_3");
  SocialSdk::logAppEvent("AchievedLevel", {{"fb_level", "3"}});
  // Parameters keep the order given, b before a, and the line break inside a value is logged as a
  // space.
  SocialSdk::logAppEvent("Multi", {{"b", "2"}, {"a", "1\nx"}});

  std::vector<std::string> expected = {"SDK INIT 123456 en_US", "SDK ACTIVATE", "SDK EVENT Level_Win_3",
                                       "SDK EVENT AchievedLevel fb_level=3", "SDK EVENT Multi b=2 a=1 x"};
  EXPECT_EQ(std::vector<std::string>(fw::Log::recent().begin(), fw::Log::recent().end()), expected);

  auto& events = SocialSdk::recentEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].name, "AchievedLevel");
  EXPECT_EQ(events[1].params, (SocialSdk::Params{{"fb_level", "3"}}));
  SocialSdk::clear();
  EXPECT_TRUE(SocialSdk::recentEvents().empty());
  EXPECT_TRUE(SocialSdk::isInitialized());
}

TEST_F(SocialSdkTest, KeepsOnlyTheLatestEvents) {
  SocialSdk::init("1", "en_US");
  for (int i = 0; i < 100; ++i) SocialSdk::logAppEvent("E" + std::to_string(i));
  auto& events = SocialSdk::recentEvents();
  ASSERT_EQ(events.size(), SocialSdk::kKeepEvents);
  // With 64 events kept, 100 - 64 = 36, so E0 to E35 have been pushed out.
  EXPECT_EQ(events.front().name, "E36");
  EXPECT_EQ(events.back().name, "E99");
}
