// The player's settings, kept in the store, take effect when the real program starts: volumes,
// fullscreen and statistics as the start-up reports them, the language on the Play button;
// --lang still wins for its run.
#include <gtest/gtest.h>

#include "platform/storage/kv_store.h"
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
