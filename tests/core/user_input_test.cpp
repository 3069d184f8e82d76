/*
 * Scripts touches, keys and focus loss frame by frame and checks which gravity turns or pauses
 * come out of them. A typical test builds a level, clears the log, plays its steps and then reads
 * the turns back from the log or the state from the level manager. A swipe needs one frame of
 * movement to begin and a later one to turn, so the scripts spell out each touch position. Input,
 * display and key bindings outlive a single level, hence the resets between cases.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/level_fixture.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "ui/yes_no_window.h"
#include "platform/window/display.h"
#include "progress/user_settings.h"

using namespace coretest;

namespace {

// One frame of scripted input: keys going down, and the first touch (none = lifted).
struct Step {
  std::vector<fw::Key> keys;
  std::optional<fw::Vec2> touch;
};
Step at(float x, float y) { return {{}, fw::Vec2{x, y}}; }
Step keys(std::vector<fw::Key> k) { return {std::move(k), std::nullopt}; }
Step lift() { return {}; }

}  // namespace

class UserInputTest : public LevelTest {
 protected:
  // Each step gets its own input frame, and its keys are released after the level has run once, so
  // a key named in two steps counts as two presses. The touch is left as the last step set it: a
  // second play() can go on with the same swipe.
  void play(const std::vector<Step>& steps) {
    for (auto& s : steps) {
      fw::Input::beginFrame();
      for (fw::Key k : s.keys) fw::Input::pressKey(k);
      if (s.touch) fw::Input::touchAt(*s.touch);
      else fw::Input::releaseTouch();
      frames(1);
      for (fw::Key k : s.keys) fw::Input::releaseKey(k);
    }
  }
  // The log prefix is 12 characters long, so "CALL CHANGE Right" yields "Right"; rfind at position
  // 0 matches the prefix only at the start of a line.
  std::vector<std::string> changes() const {
    std::vector<std::string> out;
    for (auto& l : fw::Log::recent())
      if (l.rfind("CALL CHANGE ", 0) == 0) out.push_back(l.substr(12));
    return out;
  }
};

TEST_F(UserInputTest, SwipesAndKeysTurnGravity) {
  using K = fw::Key;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> turns;
    // The level starts at Down and a turn to the current side is refused, so the swipe down has to
    // begin from another side.
    Direction from = Direction::Down;
  } cases[] = {
      {"swipe right", {at(100, 100), at(120, 100), at(160, 110), lift()}, {"Right"}},
      {"swipe left", {at(300, 100), at(280, 100), at(240, 95), lift()}, {"Left"}},
      {"swipe up (y grows upward)", {at(100, 100), at(100, 120), at(105, 170), lift()}, {"Up"}},
      {"swipe down", {at(100, 300), at(100, 280), at(102, 250), lift()}, {"Down"}, Direction::Left},
      {"first moving frame only starts the swipe", {at(100, 100), at(103, 100), lift()}, {}},
      {"a resting finger never turns", {at(100, 100), at(100, 100), at(100, 100), lift()}, {}},
      {"resting ends the swipe: the next move starts again",
       {at(100, 100), at(140, 100), at(140, 100), at(140, 140), lift()}, {}},
      {"diagonal counts as vertical", {at(100, 100), at(110, 110), at(130, 130), lift()}, {"Up"}},
      {"right, then far up", {at(100, 100), at(110, 100), at(150, 100), at(160, 300), lift()}, {"Right", "Up"}},
      {"W", {keys({K::W})}, {"Up"}},
      {"A", {keys({K::A})}, {"Left"}},
      {"D", {keys({K::D})}, {"Right"}},
      {"A then S", {keys({K::A}), keys({K::S})}, {"Left", "Down"}},
      {"A and W together: left only", {keys({K::A, K::W})}, {"Left"}},
  };
  // In "right, then far up" the swipe starts at (110, 100). The point (150, 100) lies 40 to the
  // right, which gives Right; (160, 300) lies 50 across and 200 up, which gives Up. Equal parts,
  // 20 and 20 in the diagonal case, go to the vertical.
  for (auto& c : cases) {
    fw::Input::reset();
    level3();
    // Made before the log is cleared, so this set-up turn is not counted among the input's.
    lm->changeGravity(c.from);
    fw::Log::clearRecent();
    play(c.steps);
    EXPECT_EQ(changes(), c.turns) << c.what;
    EXPECT_FALSE(input->swiping) << c.what;
  }
}

TEST_F(UserInputTest, SwipeStartsWhereTheFingerFirstMoved) {
  level3();
  play({at(100, 100), at(110, 100)});
  EXPECT_TRUE(input->swiping);
  EXPECT_EQ(input->lastPosition, fw::Vec2(110, 100));
  play({at(130, 100)});
  // Still the starting point: later distances are measured from it, so 130 counts as 20 to the
  // right.
  EXPECT_EQ(input->lastPosition, fw::Vec2(110, 100));
  EXPECT_EQ(lm->gravityDirection, Direction::Right);
}

TEST_F(UserInputTest, EscapePausesAndSkipsTouchesThatFrame) {
  level3();
  play({at(100, 100), at(110, 100)});
  fw::Input::beginFrame();
  fw::Input::pressKey(fw::Key::Escape);
  // 90 to the right of the swipe's start, enough for a turn to Right had Escape not been pressed
  // in the same frame.
  fw::Input::touchAt({200, 100});
  frames(1);
  fw::Input::releaseKey(fw::Key::Escape);
  EXPECT_TRUE(lm->pauseFlag);
  EXPECT_EQ(fw::Time::timeScale(), 0);
  EXPECT_EQ(lm->gravityDirection, Direction::Down);
  play({keys({fw::Key::Escape})});
  EXPECT_FALSE(lm->pauseFlag);
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

TEST_F(UserInputTest, AfterTheLevelEndedOnlyEscapeGetsThroughAndIsRefused) {
  level3();
  lm->ballDamage();
  fw::Log::clearRecent();
  // Holds a swipe, a lone key and a key together with Escape, each of which would act in a running
  // level.
  play({at(100, 100), at(110, 100), at(200, 100), lift(), keys({fw::Key::A}), keys({fw::Key::W, fw::Key::Escape})});
  EXPECT_TRUE(changes().empty());
  EXPECT_EQ(lm->gravityDirection, Direction::Down);
  EXPECT_FALSE(lm->pauseFlag);
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

TEST_F(UserInputTest, FreeDirectionModeFollowsTheSwipeVector) {
  LevelOptions o;
  build(o);
  pc->use360gravity = true;
  wake();
  lm->expectDirection = Direction::Left;  // not consulted in this mode
  fw::Log::clearRecent();
  // From (101, 100) to (131, 140) is {30, 40}, length 50, hence the factors 0.6 and 0.8 below.
  play({at(100, 100), at(101, 100), at(131, 140)});
  EXPECT_NEAR(pc->currentG().x, 0.6f * 9.8f, 1e-4);
  EXPECT_NEAR(pc->currentG().y, 0.8f * 9.8f, 1e-4);
  EXPECT_TRUE(changes().empty());
}

TEST_F(UserInputTest, EscapeOnTheCharacterMenuLeavesOnePanel) {
  // Each way the character menu (or a dialog over it) comes up; Escape, twice, changes nothing.
  struct Case {
    const char* what;
    bool atEntry;  // the menu offered before the level starts
    void (*open)(LevelManager&, fw::Scene&);
    bool dialog;  // the yes/no dialog is the one panel
  };
  const Case cases[] = {
      {"level entry", true, [](LevelManager&, fw::Scene&) {}, false},
      {"after pause, Change hero", false, [](LevelManager& m, fw::Scene&) { m.pause(); m.showChangePersMenu(); }, false},
      {"dialog over the pause menu", false,
       [](LevelManager& m, fw::Scene& s) {
         m.pause();
         m.pauseMenu->setActive(false);  // the pause menu hides while it asks
         s.createObject("Dialog")->addComponent<fallwise::YesNoWindow>();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fallwise::localSettings() = fallwise::LocalSettings{};
    fallwise::localSettings().loaded = true;
    fallwise::localSettings().persOpenMap = {{0, 0}, {1, 3}};
    fallwise::localSettings().setAllowLevel(0, 0, true);
    // Level 3 is allowed only in the first case; there the menu comes up by itself during the ten
    // frames below and open() does nothing.
    fallwise::localSettings().setAllowLevel(0, 3, c.atEntry);
    LevelOptions o;
    o.withHero = true;
    fw::Scene& s = level3(o);
    frames(10);
    c.open(*lm, s);
    ASSERT_EQ(lm->failMenu->activeSelf(), !c.dialog);
    // Escape must leave time as it found it, standing or running, so the state is taken before the
    // first press.
    const bool frozen = fw::Time::timeScale() == 0;
    // A second press would show a toggle that the first one alone might hide.
    for (int press = 1; press <= 2; ++press) {
      play({keys({fw::Key::Escape}), lift()});
      EXPECT_FALSE(lm->pauseMenu->activeSelf()) << "press " << press;
      EXPECT_FALSE(lm->levelUI->activeSelf()) << "press " << press;
      EXPECT_EQ(lm->failMenu->activeSelf(), !c.dialog) << "press " << press;
      EXPECT_EQ(fw::Time::timeScale() == 0, frozen) << "press " << press;
    }
  }
}
// Keys as the settings bind them: by physical position, a conflict swapped, Escape and the
// gamepad's d-pad untouched by any binding.
TEST_F(UserInputTest, BoundKeysTurnGravityByPositionAndEscapeAlwaysPauses) {
  using A = fallwise::UserSettings::Action;
  constexpr int kSemicolon = 51;  // a key with no letter of its own on most layouts
  struct Case {
    const char* what;
    std::vector<std::pair<A, int>> binds;
    std::function<void()> press;
    std::vector<std::string> turns;
  } cases[] = {
      {"up moved to the arrow: the arrow turns, W no more", {{A::Up, fw::scancodeOf(fw::Key::Up)}},
       [] { fw::Input::pressKey(fw::Key::Up), fw::Input::pressKey(fw::Key::W); }, {"Up"}},
      {"up onto D: D turns up", {{A::Up, fw::scancode::D}}, [] { fw::Input::pressKey(fw::Key::D); }, {"Up"}},
      {"up onto D: right took W", {{A::Up, fw::scancode::D}}, [] { fw::Input::pressKey(fw::Key::W); }, {"Right"}},
      {"left on the key right of L", {{A::Left, kSemicolon}}, [] { fw::Input::pressScancode(kSemicolon); }, {"Left"}},
      {"the d-pad keeps its directions", {{A::Up, fw::scancode::S}, {A::Left, fw::scancode::D}},
       [] { fw::Input::pressKey(fw::Key::PadUp); }, {"Up"}},
  };
  for (auto& c : cases) {
    fw::Input::reset();
    fallwise::userSettings().defaultKeys();
    for (auto [a, sc] : c.binds) ASSERT_TRUE(fallwise::userSettings().bind(a, sc)) << c.what;
    level3();
    lm->changeGravity(Direction::Down);
    fw::Log::clearRecent();
    fw::Input::beginFrame();
    c.press();
    frames(1);
    EXPECT_EQ(changes(), c.turns) << c.what;
  }
  // Pause on Escape and on the pause key, whatever the pause key is.
  fallwise::userSettings().defaultKeys();
  ASSERT_TRUE(fallwise::userSettings().bind(A::Pause, fw::scancode::W));
  level3();
  // Escape pauses and W then resumes: each press has to flip the flag left by the one before.
  for (fw::Key k : {fw::Key::Escape, fw::Key::W}) {
    bool before = lm->pauseFlag;
    fw::Input::beginFrame();
    fw::Input::pressKey(k);
    frames(1);
    fw::Input::releaseKey(k);
    EXPECT_NE(lm->pauseFlag, before) << fw::keyName(k);
  }
}

TEST_F(UserInputTest, LosingTheWindowFocusPausesOnceAndNeverResumes) {
  level3();
  // Losing focus again while paused is the point: a toggle would resume the game on the second
  // pass.
  for (int i = 0; i < 2; ++i) {
    fw::Input::beginFrame();
    fw::Display::beginFrame();
    fw::Display::reportFocusLost();
    frames(1);
    EXPECT_TRUE(lm->pauseFlag) << i;
    EXPECT_EQ(fw::Time::timeScale(), 0.0f);
  }
  // Starts a new display frame, so the reported focus loss does not reach a later test.
  fw::Display::beginFrame();
}
