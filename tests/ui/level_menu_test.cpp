/*
 * Opens the real LevelMenu scene headlessly and checks how saved progress turns into card looks,
 * focus, scrolling and scene changes. A test first writes the unlocked flags of zone 0 and the
 * screen size or build flag it needs, then loads the menu, because the menu reads them as it
 * starts. The fixture turns the card row into a short string, so a whole row is compared at once.
 * Presses and scroll moves go through the real UI components, and the results are read from local
 * settings, the game state or the active scene. Several tests change process-wide state, such as
 * the screen size, and put it back at the end.
 */
#include <nlohmann/json.hpp>

#include "core/game_state.h"
#include "menu_test_support.h"
#include "platform/social/social_sdk.h"
#include "ui/init_static_objects.h"
#include "ui/level_menu.h"

namespace {

using fallwise::LevelMenu;
using fallwise::LocalSettings;

// The three paths are matched as whole strings against the card's sprite path, so renaming an
// asset turns its letter into '?' in the row string.
constexpr const char* kGreen = "sprites/ui/level_green.svg";
constexpr const char* kRed = "sprites/ui/level_red.svg";  // also the buttons' look in the scene
constexpr const char* kGray = "sprites/ui/level_gray.svg";

// Adds menu loading and row reading to the shared fixture. The returned menu and card pointers
// belong to the loaded scene, so a test that loads again must fetch them again.
class LevelMenuTest : public uitest::MenuTest {
 protected:
  LevelMenu* loadMenu() {
    fw::Engine::instance().loadNow("LevelMenu");
    auto* m = fw::Engine::instance().scene()->findObjectOfType<LevelMenu>();
    EXPECT_NE(m, nullptr);
    return m;
  }
  // The child index under buttonParent is the level index, counted from 0: with two levels
  // unlocked the newest is child 1.
  fw::GameObject* button(LevelMenu* m, int i) { return &m->buttonParent->transform().child(i)->gameObject(); }
  // "G", "R", "X" (grey) per button, lower case when not pressable.
  std::string states(LevelMenu* m) {
    // Builds one character per card, first from the sprite, then lowered when the button is not
    // interactable. With two levels unlocked this gives 'G' for level 0, 'R' for level 1 and 'x'
    // for the locked grey ones. An unknown sprite gives '?', which lowering leaves as it is.
    std::string out;
    for (int i = 0; i < m->buttonParent->transform().childCount(); ++i) {
      fw::GameObject* b = button(m, i);
      std::string sp = spriteAt(b);
      char c = sp == kGreen ? 'G' : sp == kRed ? 'R' : sp == kGray ? 'X' : '?';
      if (!b->getComponent<fw::ui::Button>()->interactable) c = char(std::tolower(c));
      out += c;
    }
    return out;
  }
};

// The newest unlocked level keeps the red scene look, earlier ones turn green and later ones grey.
// With 17 unlocked there are 16 greens and a final red, as no further level exists to open.
TEST_F(LevelMenuTest, ButtonStatesAfterWins) {
  struct Case {
    int unlocked;
    const char* expected;
  } cases[] = {
      {1, "Rxxxxxxxxxxxxxxxx"},  // first run: only level 0, with its scene look
      {2, "GRxxxxxxxxxxxxxxx"},  // after one win
      {4, "GGGRxxxxxxxxxxxxx"},  // after winning levels 0 to 2
      {17, "GGGGGGGGGGGGGGGGR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlocked);
    unlock(c.unlocked);
    LevelMenu* m = loadMenu();
    ASSERT_NE(m, nullptr);
    // A different card count would shift the strings below, so the test stops here first.
    ASSERT_EQ(m->buttonParent->transform().childCount(), 17);
    EXPECT_EQ(states(m), c.expected);
    EXPECT_EQ(m->openMenuVal, c.unlocked);
    EXPECT_EQ(textAt(&m->openMenuCounter->transform().root()->gameObject(), "Debug/Counter"), std::to_string(c.unlocked));
  }
}

TEST_F(LevelMenuTest, DebugPanelOnlyInADevelopmentBuild) {
  for (bool dev : {false, true}) {
    // Set before the load, since the menu decides on the debug panel while it starts.
    fw::Time::setDevelopmentBuild(dev);
    LevelMenu* m = loadMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->debugMenu->activeSelf(), dev);
  }
}

TEST_F(LevelMenuTest, UnlockedCountStaysWithinBoundsAndRepaints) {
  unlock(3);
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  // 3 - 5 is -2, which is held at 1, so level 0 stays open. The allowLevel checks show that the
  // shift rewrites the stored progress as well as the cards.
  m->openMenuShiftVal(-5);
  EXPECT_EQ(m->openMenuVal, 1);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 1));
  EXPECT_EQ(states(m), "Rxxxxxxxxxxxxxxxx");
  // 1 + 2 gives 3 open levels, and the cards are repainted inside the call, with no frame run in
  // between.
  m->openMenuShiftVal(2);
  EXPECT_EQ(states(m), "GGRxxxxxxxxxxxxxx");
  // 3 + 100 is held at 17, the number of cards.
  m->openMenuShiftVal(100);
  EXPECT_EQ(m->openMenuVal, 17);
  for (int i = 0; i < 17; ++i) EXPECT_TRUE(fallwise::localSettings().allowLevel(0, i)) << i;
  EXPECT_EQ(states(m), "GGGGGGGGGGGGGGGGR");
  EXPECT_EQ(textAt(&m->openMenuCounter->transform().root()->gameObject(), "Debug/Counter"), "17");
}

TEST_F(LevelMenuTest, ScrollMovesTheStripBetweenItsEnds) {
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  // The position is a straight blend: 0 gives minX, 1 gives maxX and 0.5 the point midway between
  // them.
  for (float v : {0.0f, 0.5f, 1.0f}) {
    m->OnScroll(v);
    EXPECT_FLOAT_EQ(m->canvas->transform().localPosition().x, m->minX + (m->maxX - m->minX) * v);
  }
  // The strip's own scroll control drives it too (drag and wheel end up here).
  auto* strip = m->canvas->transform().parent()->gameObject().getComponent<fw::ui::ScrollRect>();
  ASSERT_NE(strip, nullptr);
  // The loop left the strip at 1.0, so the new position can only come from the control passing
  // 0.25 on to the menu.
  strip->setValue(0.25f);
  EXPECT_FLOAT_EQ(m->canvas->transform().localPosition().x, m->minX + (m->maxX - m->minX) * 0.25f);
}

TEST_F(LevelMenuTest, PressingALevelGoesThroughItsComicsOrStraightThroughTheLoadingScreen) {
  // The scheduler needs its table before the press, because the menu asks it whether a level has
  // comics in front.
  fallwise::comicsScheduler().init(fw::Resources::readText("data/comics.json"));
  unlock(2);
  // Set to true so that the press can be seen to clear it.
  fallwise::localSettings().restartedLevel = true;
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  button(m, 1)->getComponent<fw::ui::Button>()->click();
  EXPECT_FALSE(fallwise::localSettings().restartedLevel);
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L01_Upside");
  // The short catalogue name is passed in and the menu adds the folder. The comics take the place
  // of the next scene, while the level itself waits in loadAfterComics.
  m->loadLevelName("L00_FirstFall");  // has a before-comics
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "Comics/Intro");
  EXPECT_EQ(fallwise::comicsScheduler().loadAfterComics, "LevelsProduction/L00_FirstFall");
  // Locked levels cannot be pressed.
  EXPECT_FALSE(button(m, 5)->getComponent<fw::ui::Button>()->pressable());
}

}  // namespace

namespace {

TEST_F(LevelMenuTest, NewestOpenLevelHasTheFocusInViewAtEveryShape) {
  struct Case {
    int w, h, unlocked;
  } cases[] = {{1280, 720, 1}, {1280, 720, 12}, {1024, 768, 9}, {720, 1280, 6}, {2560, 1080, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.unlocked));
    // The size goes in before the load, so the first layout and the scroll to the newest card
    // already use this shape.
    fw::Screen::setSize(c.w, c.h);
    unlock(c.unlocked);
    LevelMenu* m = loadMenu();
    ASSERT_NE(m, nullptr);
    frames(1);
    fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(*fw::Engine::instance().scene());
    ASSERT_NE(nav, nullptr);
    // The count is one more than the last open index: 12 unlocked levels put the focus on child
    // 11.
    fw::GameObject* newest = button(m, c.unlocked - 1);
    EXPECT_EQ(nav->current(), newest);
    fw::ui::Rect r = fw::ui::placementOf(*newest).screenBounds();
    // Only the horizontal ends matter here, as the strip scrolls sideways. The card has to lie
    // wholly between 0 and the window width.
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.w, float(c.w));
  }
  // The screen size outlives the scene, so it is put back for the tests that follow.
  fw::Screen::setSize(1280, 720);
}

// One press moves the strip by a quarter of its range. The values run 0, 0.25, 0.5, 0.25, 0, and
// the last press back leaves it at 0.
TEST_F(LevelMenuTest, ArrowButtonsScrollTheStrip) {
  unlock(1);
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  frames(1);
  auto* strip = m->buttonParent->getComponentInParent<fw::ui::ScrollRect>();
  ASSERT_NE(strip, nullptr);
  fw::GameObject* canvas = &m->buttonParent->transform().root()->gameObject();
  auto press = [&](const char* name) { at(canvas, name)->getComponent<fw::ui::Button>()->click(); };
  EXPECT_FLOAT_EQ(strip->value, 0);
  press("NextBtn");
  EXPECT_FLOAT_EQ(strip->value, 0.25f);
  // The menu's own copy must follow the strip, or the next arrow press would start from a stale
  // place.
  EXPECT_FLOAT_EQ(m->scrollValue, 0.25f);
  press("NextBtn");
  press("PrevBtn");
  EXPECT_FLOAT_EQ(strip->value, 0.25f);
  press("PrevBtn");
  press("PrevBtn");  // stops at the start
  EXPECT_FLOAT_EQ(strip->value, 0);
}

}  // namespace

namespace {

// Each card carries its level's name; a level the catalogue names but the game lacks says it is
// coming and cannot be pressed, open or not.
TEST_F(LevelMenuTest, CardsNameTheirLevelsAndAnUnbuiltOneSaysItIsComing) {
  unlock(6);
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  auto name = [&](int i) { return textAt(button(m, i), "Name"); };
  EXPECT_EQ(name(0), "First Fall");
  EXPECT_EQ(name(12), "Fog Lifts");
  EXPECT_EQ(name(16), "The Eye");

  auto catalogue = nlohmann::json::parse(fw::Resources::readText("data/levels.json"));
  // Entry 4 lies among the six open levels and entry 9 among the locked ones, so both kinds of
  // missing level are covered.
  catalogue["LevelsProduction"][4] = "L04_NotBuiltYet";
  catalogue["LevelsProduction"][9] = "L09_NeitherThis";
  m->levelmap.text = catalogue.dump();
  // Running awake again makes the same menu read the changed catalogue and repaint its cards. Card
  // 4 turns grey and unpressable although its level is unlocked, and card 5 stays red as the
  // newest.
  m->awake();
  EXPECT_EQ(states(m), "GGGGxRxxxxxxxxxxx");
  EXPECT_EQ(name(4), "Coming soon");
  EXPECT_EQ(name(9), "Coming soon");
  EXPECT_EQ(name(5), "Bounce");
  // The focus goes to the newest level that can be played.
  frames(1);
  fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(*fw::Engine::instance().scene());
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->current(), button(m, 5));
}

// The fallback drops the part up to the underscore and splits the rest at capitals, so
// "L20_DeepRedSea" gives "Deep Red Sea". A name with no underscore is kept whole.
TEST_F(LevelMenuTest, AnEntryWithoutATranslationShowsItsOwnWords) {
  EXPECT_EQ(LevelMenu::levelName("L07_Doorbell"), "Doorbell");
  EXPECT_EQ(LevelMenu::levelName("L20_DeepRedSea"), "Deep Red Sea");
  EXPECT_EQ(LevelMenu::levelName("Plain"), "Plain");
}

}  // namespace

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not meet: one from x 0 to
// 10 and one starting at x 10 are apart.
bool cardsMeet(const fw::ui::Rect& a, const fw::ui::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// At every window shape the heading, the back button, the arrows and every card with its name
// keep apart (cards pass under nothing while the strip scrolls).
TEST_F(LevelMenuTest, NothingOverlapsAtAnyWindowShape) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1920, 1080},
                      std::pair{2560, 1080}, std::pair{720, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    fw::Screen::setSize(w, h);
    unlock(17);
    LevelMenu* m = loadMenu();
    ASSERT_NE(m, nullptr);
    fw::GameObject* canvas = &m->buttonParent->transform().root()->gameObject();
    auto bounds = [](fw::GameObject* go) { return fw::ui::placementOf(*go).screenBounds(); };
    std::vector<std::pair<std::string, fw::ui::Rect>> fixed;
    for (const char* name : {"Head", "BackBtn", "PrevBtn", "NextBtn"}) fixed.push_back({name, bounds(at(canvas, name))});
    for (size_t i = 0; i < fixed.size(); ++i)
      for (size_t j = i + 1; j < fixed.size(); ++j)
        EXPECT_FALSE(cardsMeet(fixed[i].second, fixed[j].second)) << fixed[i].first << " over " << fixed[j].first;
    // The strip's cards stay level; what a card and its name cover, swept across the screen,
    // meets none of the fixed parts.
    for (int i = 0; i < 17; ++i) {
      for (fw::GameObject* part : {button(m, i), at(button(m, i), "Name")}) {
        fw::ui::Rect r = bounds(part);
        // The band spans the full width, so for a fixed part on screen the heights alone decide.
        // This covers any scroll position without moving the strip.
        fw::ui::Rect band{0, r.y, float(w), r.h};
        for (auto& [name, f] : fixed) EXPECT_FALSE(cardsMeet(band, f)) << part->name() << " " << i << " meets " << name;
      }
    }
  }
  fw::Screen::setSize(1280, 720);
}

TEST_F(LevelMenuTest, BackToTheStartScreenKeepsTheRunsStartUpAndAResetRedoesIt) {
  fw::SocialSdk::resetForTests();
  fw::Engine::instance().loadNow("Start");
  frames(1);
  // Serves as a marker: a repeated start-up would set it back to 0, as the reset further down
  // does.
  fallwise::localSettings().lastStage = 3;  // the funnel went on since game_start
  unlock(8);
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  m->setPers(int(LocalSettings::PlayerType::Fat));
  m->back();
  frames(1);
  ASSERT_EQ(fw::SceneManager::activeSceneName(), "Start");
  EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Fat);
  EXPECT_EQ(fallwise::localSettings().lastStage, 3);  // no second game_start
  auto* start = fw::Engine::instance().scene()->findObjectOfType<fallwise::InitStaticObjects>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->PlayBtnText->getComponent<fw::ui::Text>()->text, fallwise::translator().getKey("play"));

  // Reset progress: the start screen starts up as on a first run.
  m = loadMenu();
  ASSERT_NE(m, nullptr);
  // A choice other than Man, so that finding Man afterwards shows the reset at work.
  m->setPers(int(LocalSettings::PlayerType::Fat));
  m->reset();
  frames(1);
  ASSERT_EQ(fw::SceneManager::activeSceneName(), "Start");
  EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Man);
  EXPECT_EQ(fallwise::localSettings().lastStage, 0);
  fw::SocialSdk::resetForTests();
}

}  // namespace
