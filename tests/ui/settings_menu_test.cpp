// The settings screen from the start scene and from the pause menu: every change is heard or
// seen at once and kept in the store; keys are rebound by pressing them.
#include "ui/settings_menu.h"

#include "analytics/stat.h"
#include "core/game_state.h"
#include "menu_test_support.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/storage/kv_store.h"
#include "platform/window/display.h"
#include "ui/pause_menu.h"

namespace {

using fallwise::SettingsMenu;
using fallwise::UserSettings;
using Action = UserSettings::Action;

// Display, audio, input and the preference store are process-wide, so the fixture puts what it
// touches back to a known state on both sides of each test. Without that, a volume or a fullscreen
// flag left by one test would decide the outcome of the next.
class SettingsMenuTest : public uitest::MenuTest {
 protected:
  void SetUp() override {
    uitest::MenuTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a store
    // that did not open. TearDown still runs.
    ASSERT_TRUE(fw::Prefs::open(dir.path()));
    fw::Display::reset();
    fw::Audio::setMusicVolume(1);
    fw::Audio::setSoundVolume(1);
    fw::AppConfig::language.clear();
  }
  void TearDown() override {
    // The store is closed while its directory still exists: dir is a member, destroyed only after
    // TearDown has returned.
    fw::Prefs::close();
    fw::Display::reset();
    fw::Audio::setMusicVolume(1);
    fw::Audio::setSoundVolume(1);
    uitest::MenuTest::TearDown();
  }
  // Gives null when the screen did not open, so callers assert on the result before using it. The
  // press is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  SettingsMenu* openFromStart() {
    fw::Engine::instance().loadNow("Start");
    frames(2);
    EXPECT_TRUE(press("SettingsBtn"));
    frames(2);
    return fw::Engine::instance().scene()->findObjectOfType<SettingsMenu>();
  }
  bool press(const std::string& name) { return fw::ui::UISystem::pressByText(*fw::Engine::instance().scene(), name); }
  // Paths are relative to the SettingsMenu object, so the screen must be open when this is called;
  // "FullscreenBtn/Caption" is the Caption under that button.
  std::string caption(const std::string& path) {
    return textAt(fw::Engine::instance().scene()->find("SettingsMenu"), path);
  }
  // A click at a fraction of an element's width, through the pointer as the mouse gives it.
  void clickAlong(const std::string& path, float fraction) {
    fw::GameObject* go = fw::Engine::instance().scene()->find("SettingsMenu")->find(path);
    ASSERT_NE(go, nullptr) << path;
    // The point is taken from the placed bounds, so it holds at any window size: an element at x
    // 100, 200 wide, clicked at 0.3 gets x 160, at half its height.
    fw::ui::Rect b = fw::ui::placementOf(*go).screenBounds();
    fw::Vec2 at{b.x + b.w * fraction, b.y + b.h * 0.5f};
    // Press and release each get an input frame and an engine frame of their own, so the screen
    // sees the pointer down before it sees it go up.
    fw::Input::beginFrame();
    fw::Input::touchAt(at);
    frames(1);
    fw::Input::beginFrame();
    fw::Input::releaseTouch();
    frames(1);
  }
  // Loads into a fresh object instead of using userSettings(), so a change that reached memory but
  // was never written shows up as a difference.
  static UserSettings stored() {
    UserSettings s;
    s.load();
    return s;
  }
  fwtest::TempDir dir;
};

TEST_F(SettingsMenuTest, ChangesAreHeardOrSeenAtOnceAndKept) {
  SettingsMenu* menu = openFromStart();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(caption("Head"), "Settings");

  clickAlong("MusicSlider", 0.3f);
  // The value comes from a pointer position, hence the tolerance. The two sliders get different
  // fractions so that a mix-up of music and sound would fail.
  EXPECT_NEAR(fw::Audio::musicVolume(), 0.3f, 0.02f);
  clickAlong("SoundSlider", 0.75f);
  EXPECT_NEAR(fw::Audio::soundVolume(), 0.75f, 0.02f);
  EXPECT_NEAR(stored().musicVolume, 0.3f, 0.02f);

  ASSERT_TRUE(press("FullscreenBtn"));
  EXPECT_TRUE(fw::Display::fullscreen());
  EXPECT_EQ(caption("FullscreenBtn/Caption"), "On");

  ASSERT_TRUE(press("StatsBtn"));
  EXPECT_FALSE(fallwise::Stat::allowed());
  EXPECT_EQ(caption("StatsBtn/Caption"), "Off");

  // System, then English, then Russian: the screen speaks it at once, the start scene's Play
  // button once the screen closes.
  ASSERT_TRUE(press("LanguageBtn"));
  EXPECT_EQ(caption("LanguageBtn/Caption"), "English");
  ASSERT_TRUE(press("LanguageBtn"));
  EXPECT_EQ(caption("Head"), "Настройки");
  ASSERT_TRUE(press("BackBtn"));
  frames(1);
  EXPECT_EQ(fw::Engine::instance().scene()->findObjectOfType<SettingsMenu>(), nullptr);
  EXPECT_EQ(textAt(fw::Engine::instance().scene()->find("Canvas"), "PlayBtn/PlayText"), "Играть");

  // Volumes are copied from the settings in memory, as a click lands only near 0.3 and 0.75.
  // Fields not set here keep their defaults, so the comparison also fails if the presses changed
  // anything else.
  UserSettings want;
  want.musicVolume = fallwise::userSettings().musicVolume;
  want.soundVolume = fallwise::userSettings().soundVolume;
  want.fullscreen = true;
  want.sendStats = false;
  want.language = UserSettings::Language::Russian;
  EXPECT_EQ(stored(), want) << fw::Prefs::getString(UserSettings::KEY);
}

TEST_F(SettingsMenuTest, RebindingSwapsAConflictEscapeCancelsDefaultsRestore) {
  SettingsMenu* menu = openFromStart();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(press("UpKeyBtn"));
  EXPECT_EQ(menu->capturing(), Action::Up);
  fw::Input::beginFrame();
  // D belongs to Right at this point. Giving it to Up must hand Up's old W to Right, so that no
  // two actions share a key and none is left without one.
  fw::Input::pressScancode(fw::scancode::D);
  frames(1);
  fw::Input::releaseScancode(fw::scancode::D);
  // Action::Count stands for "not waiting for a key".
  EXPECT_EQ(menu->capturing(), Action::Count);
  EXPECT_EQ(caption("UpKeyBtn/Caption"), "D");
  EXPECT_EQ(caption("RightKeyBtn/Caption"), "W");
  EXPECT_EQ(stored().key(Action::Up), fw::scancode::D);
  EXPECT_EQ(stored().key(Action::Right), fw::scancode::W);

  // Escape while waiting gives up and leaves the screen open; Escape then closes it.
  ASSERT_TRUE(press("LeftKeyBtn"));
  fw::Input::beginFrame();
  fw::Input::pressKey(fw::Key::Escape);
  frames(1);
  fw::Input::releaseKey(fw::Key::Escape);
  EXPECT_EQ(menu->capturing(), Action::Count);
  EXPECT_EQ(fallwise::userSettings().key(Action::Left), fw::scancode::A);
  ASSERT_NE(fw::Engine::instance().scene()->findObjectOfType<SettingsMenu>(), nullptr);

  ASSERT_TRUE(press("DefaultsBtn"));
  // A default-constructed UserSettings is the reference, so the swapped Up and Right must be back
  // in the store too, not just in the captions.
  EXPECT_EQ(stored(), UserSettings());
  EXPECT_EQ(caption("UpKeyBtn/Caption"), "W");

  // The key was released after the earlier Escape, so this is a new press, and with no capture
  // running it reaches the screen itself.
  fw::Input::beginFrame();
  fw::Input::pressKey(fw::Key::Escape);
  frames(1);
  EXPECT_EQ(fw::Engine::instance().scene()->findObjectOfType<SettingsMenu>(), nullptr);
}

TEST_F(SettingsMenuTest, ResetProgressAsksFirstAndKeepsTheSettings) {
  // Progress is both set and saved, so the reset has to clear the loaded settings as well as the
  // store.
  fallwise::localSettings().setAllowLevel(0, 3, true);
  fallwise::localSettings().save();
  SettingsMenu* menu = openFromStart();
  ASSERT_NE(menu, nullptr);
  // Turns statistics off, away from the default, so the last check can tell settings that were
  // kept from settings put back to their defaults.
  ASSERT_TRUE(press("StatsBtn"));
  ASSERT_TRUE(press("ResetBtn"));
  frames(2);
  // No is tried first, while there is still progress to lose; the same dialog is then opened again
  // and answered with Yes.
  ASSERT_TRUE(press("NoBtn"));
  frames(1);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 3));
  ASSERT_TRUE(press("ResetBtn"));
  frames(2);
  ASSERT_TRUE(press("YesBtn"));
  frames(1);
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 3));
  EXPECT_FALSE(fw::Prefs::hasKey(fallwise::LocalSettings::ZONES));
  EXPECT_FALSE(stored().sendStats);
}

TEST_F(SettingsMenuTest, FromThePauseMenuAndBackWithoutAReset) {
  fw::Scene& s = newScene("Level");
  fw::GameObject* pause = place(s, "ui/PauseMenu");
  pause->setActive(true);
  frames(2);
  ASSERT_TRUE(press("SettingsBtn"));
  frames(2);
  // The pause menu is hidden while the settings are over it and must be active again after
  // closing. Resetting progress is not offered from here.
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_TRUE(SettingsMenu::isOpenIn(s));
  EXPECT_FALSE(shown(s.find("SettingsMenu"), "ResetBtn"));
  ASSERT_TRUE(press("CloseBtn"));
  frames(1);
  EXPECT_FALSE(SettingsMenu::isOpenIn(s));
  EXPECT_TRUE(pause->activeSelf());
}

}  // namespace

namespace {

// Escape closes the screen over the pause menu and does nothing more: the level stays paused.
TEST_F(SettingsMenuTest, EscapeOverThePauseMenuClosesOnlyTheScreen) {
  fw::Engine::instance().loadNow("LevelsProduction/L04_Needles");
  frames(30);
  fw::Scene& s = *fw::Engine::instance().scene();
  auto* lm = s.findObjectOfType<fallwise::LevelManager>();
  ASSERT_NE(lm, nullptr);
  lm->pause();
  frames(1);
  ASSERT_TRUE(lm->pauseFlag);
  ASSERT_TRUE(press("SettingsBtn"));
  frames(1);
  ASSERT_TRUE(SettingsMenu::isOpenIn(s));
  fw::Input::beginFrame();
  fw::Input::pressKey(fw::Key::Escape);
  frames(1);
  fw::Input::releaseKey(fw::Key::Escape);
  // One more frame after the release gives the level a chance to react to the same Escape. If the
  // key got through to it, pauseFlag would be cleared here.
  frames(1);
  EXPECT_FALSE(SettingsMenu::isOpenIn(s));
  EXPECT_TRUE(lm->pauseFlag);
  EXPECT_TRUE(s.find("PauseMenu")->activeSelf());
}

}  // namespace

namespace {

// With the focus on a volume slider, left and right step it by a tenth (heard and kept at once);
// up and down leave it for the next row.
TEST_F(SettingsMenuTest, VolumeSlidersStepByKeysAndPad) {
  // Steps land on whole tenths rather than adding 0.1: from 0.43, Right gives 0.5 and not 0.53,
  // and A gives 0.4 and not 0.33. At 0 and 1 the value stays put. Down must leave the value alone
  // and move the focus instead.
  struct Case {
    const char* slider;
    float from;
    const char* key;
    float to;
  } cases[] = {
      {"MusicSlider", 1.0f, "Left", 0.9f},   {"MusicSlider", 0.43f, "Right", 0.5f},
      {"MusicSlider", 0.43f, "A", 0.4f},     {"MusicSlider", 0.0f, "Left", 0.0f},
      {"MusicSlider", 1.0f, "D", 1.0f},      {"SoundSlider", 0.5f, "PadLeft", 0.4f},
      {"SoundSlider", 0.5f, "PadRight", 0.6f}, {"SoundSlider", 0.5f, "Down", 0.5f},
  };
  SettingsMenu* menu = openFromStart();
  ASSERT_NE(menu, nullptr);
  fw::Scene& s = *fw::Engine::instance().scene();
  fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(s);
  ASSERT_NE(nav, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " " + c.key);
    bool music = std::string(c.slider) == "MusicSlider";
    fallwise::SettingsSlider* slider = music ? menu->musicSlider.get() : menu->soundSlider.get();
    ASSERT_NE(slider, nullptr);
    // The start value goes in through the menu, so the slider and the audio volume agree before
    // the key is pressed.
    if (music) menu->setMusic(c.from);
    else menu->setSound(c.from);
    // Keys in use and the focus shown on the slider, as after reaching it by keys.
    fw::Input::useDevice(fw::InputDevice::Keyboard);
    nav->focus(&slider->gameObject());
    fw::Input::beginFrame();
    // Run once with no key down, so the focus ring is already showing when the tested key arrives.
    fw::ui::UISystem::processKeys(s);
    frames(1);
    ASSERT_TRUE(nav->ringShown());
    fw::Key k = fw::keyFromName(c.key);
    fw::Input::beginFrame();
    fw::Input::pressKey(k);
    fw::ui::UISystem::processKeys(s);
    // Released before the engine frame, so the key is not still held while that frame runs and one
    // press means one step.
    fw::Input::releaseKey(k);
    frames(1);
    EXPECT_NEAR(slider->value, c.to, 1e-4f);
    EXPECT_NEAR(music ? fw::Audio::musicVolume() : fw::Audio::soundVolume(), c.to, 1e-4f);
    bool vertical = std::string(c.key) == "Down";
    if (!vertical) {
      EXPECT_NEAR(music ? stored().musicVolume : stored().soundVolume, c.to, 1e-4f);
    }
    // Left and right must keep the focus on the slider, even at the ends of its range; Down must
    // take it away.
    EXPECT_EQ(nav->focused.get() == &slider->gameObject(), !vertical);
  }
}

}  // namespace
