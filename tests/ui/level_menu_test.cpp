#include "core/game_state.h"
#include "menu_test_support.h"
#include "ui/level_menu.h"

namespace {

using fallwise::LevelMenu;
using fallwise::LocalSettings;

constexpr const char* kGreen = "sprites/ui/level_green.svg";
constexpr const char* kRed = "sprites/ui/level_red.svg";  // also the buttons' look in the scene
constexpr const char* kGray = "sprites/ui/level_gray.svg";

class LevelMenuTest : public uitest::MenuTest {
 protected:
  LevelMenu* loadMenu() {
    fw::Engine::instance().loadNow("LevelMenu");
    auto* m = fw::Engine::instance().scene()->findObjectOfType<LevelMenu>();
    EXPECT_NE(m, nullptr);
    return m;
  }
  fw::GameObject* button(LevelMenu* m, int i) { return &m->buttonParent->transform().child(i)->gameObject(); }
  // "G", "R", "X" (grey) per button, lower case when not pressable.
  std::string states(LevelMenu* m) {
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
    ASSERT_EQ(m->buttonParent->transform().childCount(), 17);
    EXPECT_EQ(states(m), c.expected);
    EXPECT_EQ(m->openMenuVal, c.unlocked);
    EXPECT_EQ(textAt(&m->openMenuCounter->transform().root()->gameObject(), "Debug/Counter"), std::to_string(c.unlocked));
  }
}

TEST_F(LevelMenuTest, DebugPanelOnlyInADevelopmentBuild) {
  for (bool dev : {false, true}) {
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
  m->openMenuShiftVal(-5);
  EXPECT_EQ(m->openMenuVal, 1);
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 0));
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 1));
  EXPECT_EQ(states(m), "Rxxxxxxxxxxxxxxxx");
  m->openMenuShiftVal(2);
  EXPECT_EQ(states(m), "GGRxxxxxxxxxxxxxx");
  m->openMenuShiftVal(100);
  EXPECT_EQ(m->openMenuVal, 17);
  for (int i = 0; i < 17; ++i) EXPECT_TRUE(fallwise::localSettings().allowLevel(0, i)) << i;
  EXPECT_EQ(states(m), "GGGGGGGGGGGGGGGGR");
  EXPECT_EQ(textAt(&m->openMenuCounter->transform().root()->gameObject(), "Debug/Counter"), "17");
}

TEST_F(LevelMenuTest, ScrollMovesTheStripBetweenItsEnds) {
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  for (float v : {0.0f, 0.5f, 1.0f}) {
    m->OnScroll(v);
    EXPECT_FLOAT_EQ(m->canvas->transform().localPosition().x, m->minX + (m->maxX - m->minX) * v);
  }
  // The strip's own scroll control drives it too (drag and wheel end up here).
  auto* strip = m->canvas->transform().parent()->gameObject().getComponent<fw::ui::ScrollRect>();
  ASSERT_NE(strip, nullptr);
  strip->setValue(0.25f);
  EXPECT_FLOAT_EQ(m->canvas->transform().localPosition().x, m->minX + (m->maxX - m->minX) * 0.25f);
}

TEST_F(LevelMenuTest, PressingALevelGoesThroughItsComicsOrStraightThroughTheLoadingScreen) {
  fallwise::comicsScheduler().init(fw::Resources::readText("data/comics.json"));
  unlock(2);
  fallwise::localSettings().restartedLevel = true;
  LevelMenu* m = loadMenu();
  ASSERT_NE(m, nullptr);
  button(m, 1)->getComponent<fw::ui::Button>()->click();
  EXPECT_FALSE(fallwise::localSettings().restartedLevel);
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L01_Upside");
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
    fw::Screen::setSize(c.w, c.h);
    unlock(c.unlocked);
    LevelMenu* m = loadMenu();
    ASSERT_NE(m, nullptr);
    frames(1);
    fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(*fw::Engine::instance().scene());
    ASSERT_NE(nav, nullptr);
    fw::GameObject* newest = button(m, c.unlocked - 1);
    EXPECT_EQ(nav->current(), newest);
    fw::ui::Rect r = fw::ui::placementOf(*newest).screenBounds();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.w, float(c.w));
  }
  fw::Screen::setSize(1280, 720);
}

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
  EXPECT_FLOAT_EQ(m->scrollValue, 0.25f);
  press("NextBtn");
  press("PrevBtn");
  EXPECT_FLOAT_EQ(strip->value, 0.25f);
  press("PrevBtn");
  press("PrevBtn");  // stops at the start
  EXPECT_FLOAT_EQ(strip->value, 0);
}

}  // namespace
