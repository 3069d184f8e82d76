// The player's settings, kept in the store, take effect when the real program starts: volumes,
// fullscreen and statistics as the start-up reports them, the language on the Play button;
// --lang still wins for its run.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/services.h"
#include "platform/storage/kv_store.h"
#include "platform/window/display.h"
#include "progress/user_settings.h"
#include "test_support.h"

namespace {

TEST(SettingsAtStartUp, StoredSettingsAreAppliedAndLangStillWins) {
  struct Case {
    const char* stored;  // null: nothing stored
    std::vector<std::string> extra;
    const char* logLine;
    const char* play;
  } cases[] = {
      {nullptr, {}, "SETTINGS music 100 sound 100 fullscreen off statistics on", "Play"},
      {R"({"musicVolume":0.3,"soundVolume":0.55,"fullscreen":true,"language":"ru","sendStats":false})", {},
       "SETTINGS music 30 sound 55 fullscreen on statistics off", "Играть"},
      {R"({"language":"ru"})", {"--lang", "en"}, "SETTINGS music 100 sound 100 fullscreen off statistics on", "Play"},
      {R"({"language":"ru"})", {"--no-stats"}, "SETTINGS music 100 sound 100 fullscreen off statistics off", "Играть"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    fwtest::TempDir tmp;
    const std::string data = tmp.file("data"), log = tmp.file("log.txt"), dump = tmp.file("dump.json");
    if (c.stored) {
      fw::KeyValueStore store;
      ASSERT_TRUE(store.open(data));
      store.setString("settings", c.stored);
      ASSERT_TRUE(store.flush());
    }
    std::vector<std::string> args = {"--headless", "--assets", fwtest::assetsDir(), "--data-dir", data, "--log", log,
                                     "--dump", dump, "--frames", "5", "--stats-url", "http://127.0.0.1:9/"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    fwtest::RunResult r = fwtest::runGame(args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(fwtest::readFile(log).find(c.logLine), std::string::npos) << fwtest::readFile(log);
    const std::string scene = fwtest::readFile(dump);
    EXPECT_NE(scene.find(std::string("\"text\": \"") + c.play + "\""), std::string::npos) << c.play;
  }
}

}  // namespace

namespace {

// A run with a window keeps where the window was and whether it was fullscreen; the next run
// starts with them.
TEST(SettingsAtStartUp, TheWindowsPlaceAndFullscreenGoThroughTheStore) {
  fwtest::TempDir tmp;
  fw::CommandLine cl;
  cl.dataDir = tmp.file("data");
  std::string error;
  ASSERT_TRUE(fw::startServices(cl, error)) << error;
  EXPECT_FALSE(fw::Display::place());
  fw::Display::reportPlace({120, 80, 1000, 640});
  fw::Display::reportFullscreen(true);
  fw::rememberWindow();
  fw::stopServices();

  fw::KeyValueStore store;
  ASSERT_TRUE(store.open(cl.dataDir));
  const auto saved = fallwise::UserSettings::fromText(store.getString("settings"));
  EXPECT_TRUE(saved.fullscreen);
  EXPECT_EQ(saved.window, (fallwise::UserSettings::WindowPlace{120, 80, 1000, 640}));
  store.close();

  fw::Display::reset();
  ASSERT_TRUE(fw::startServices(cl, error)) << error;
  EXPECT_TRUE(fw::Display::fullscreen());
  EXPECT_EQ(fw::Display::place(), (fw::Display::Place{120, 80, 1000, 640}));
  fw::stopServices();
  fw::Display::reset();
}

}  // namespace
