#include "progress/user_settings.h"

#include "platform/input/input.h"
#include "platform/storage/kv_store.h"
#include "progress/local_settings.h"
#include "test_support.h"

namespace fallwise {
namespace {

using Action = UserSettings::Action;
namespace sc = fw::scancode;

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fw::Prefs::open(dir.path())); }
  void TearDown() override { fw::Prefs::close(); }
  void reopen() {
    fw::Prefs::close();
    ASSERT_TRUE(fw::Prefs::open(dir.path()));
  }
  fwtest::TempDir dir;
};

TEST_F(UserSettingsTest, RoundTripThroughTheStoreBesideProgress) {
  UserSettings s;
  s.sendStats = false;
  s.musicVolume = 0.25f;
  s.soundVolume = 0.5f;
  s.fullscreen = true;
  s.language = UserSettings::Language::Russian;
  ASSERT_TRUE(s.bind(Action::Up, fw::scancodeOf(fw::Key::Up)));
  s.window = UserSettings::WindowPlace{40, 60, 1600, 900};
  localSettings().load();
  localSettings().setAllowLevel(0, 1, true);
  localSettings().save();
  s.save();
  reopen();

  UserSettings back;
  back.load();
  EXPECT_EQ(back, s) << fw::Prefs::getString(UserSettings::KEY);
  // The seven progress keys keep their own values and kinds, and resetting progress leaves the
  // settings alone.
  EXPECT_EQ(fw::Prefs::getString(LocalSettings::ZONES), "0:0.1,1.1");
  EXPECT_EQ(fw::Prefs::kind(LocalSettings::FIRST_IN), fw::KeyValueStore::Kind::Int);
  localSettings().reset();
  reopen();
  EXPECT_FALSE(fw::Prefs::hasKey(LocalSettings::ZONES));
  back.load();
  EXPECT_EQ(back, s);
}

TEST_F(UserSettingsTest, DamagedTextKeepsWhatItCanRead) {
  const UserSettings defaults;
  struct Case {
    const char* text;
    std::function<void(UserSettings&)> expect;  // what differs from the defaults
  };
  const Case cases[] = {
      {"", [](UserSettings&) {}},
      {"[1,2]", [](UserSettings&) {}},
      {"{\"musicVolume\": 7, \"soundVolume\": -1}", [](UserSettings& s) { s.musicVolume = 1, s.soundVolume = 0; }},
      {"{\"musicVolume\": \"loud\", \"sendStats\": 0, \"language\": \"de\"}", [](UserSettings&) {}},
      {"{\"sendStats\": false, \"language\": \"ru\"}",
       [](UserSettings& s) { s.sendStats = false, s.language = UserSettings::Language::Russian; }},
      // Two actions on one key, Escape on a direction, a key out of range: the bindings stay
      // one key each.
      {"{\"keys\": {\"up\": 7, \"down\": 41, \"left\": 9999}}",
       [](UserSettings& s) { s.keys[0] = sc::D, s.keys[3] = sc::W; }},
      {"{\"window\": {\"x\": 1, \"y\": 2, \"width\": 10, \"height\": 10}}", [](UserSettings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UserSettings want = defaults;
    c.expect(want);
    EXPECT_EQ(UserSettings::fromText(c.text), want) << UserSettings::fromText(c.text).toText();
  }
  fw::Prefs::setInt(UserSettings::KEY, 3);  // not text: defaults
  UserSettings s;
  s.sendStats = false;
  s.load();
  EXPECT_EQ(s, defaults);
}

TEST_F(UserSettingsTest, RebindingSwapsConflictsAndEscapeStaysPause) {
  UserSettings s;
  EXPECT_EQ(s.key(Action::Up), sc::W);
  EXPECT_EQ(s.key(Action::Pause), sc::P);
  // Up onto D (right's key): right takes W.
  ASSERT_TRUE(s.bind(Action::Up, sc::D));
  EXPECT_EQ(s.key(Action::Up), sc::D);
  EXPECT_EQ(s.key(Action::Right), sc::W);
  // A free key moves the action alone.
  ASSERT_TRUE(s.bind(Action::Left, fw::scancodeOf(fw::Key::Left)));
  EXPECT_EQ(s.actionOf(sc::A), Action::Count);
  // Escape is nobody's but pause's, and pause has it anyway.
  EXPECT_FALSE(s.bind(Action::Down, sc::Escape));
  EXPECT_FALSE(s.bind(Action::Pause, sc::Escape));
  EXPECT_EQ(s.key(Action::Down), sc::S);
  for (int i = 0; i < UserSettings::kActions; ++i)
    for (int j = i + 1; j < UserSettings::kActions; ++j) EXPECT_NE(s.keys[i], s.keys[j]);
  s.defaultKeys();
  EXPECT_EQ(s, UserSettings());
}

}  // namespace
}  // namespace fallwise
