// Menus driven by keys alone: where the focus starts, where the arrows take it, what Return and
// Escape press; and the level menu's focus on the newest open level.
#include <sstream>

#include "menu_test_support.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "ui/change_pers_menu.h"
#include "ui/yes_no_window.h"

namespace {

class KeyNavigationTest : public uitest::MenuTest {
 protected:
  // Clicks of every button under root, by path, in order.
  void watch(fw::GameObject* root, const std::string& prefix = "") {
    for (fw::Transform* t : root->transform().children()) {
      fw::GameObject& go = t->gameObject();
      std::string path = prefix + go.name();
      if (auto* b = go.getComponent<fw::ui::Button>()) b->addListener([this, path] { clicks_.push_back(path); });
      watch(&go, path + "/");
    }
  }
  // One frame with the key going down, then the menus' key pass.
  void key(fw::Key k) {
    fw::Input::beginFrame();
    fw::Input::pressKey(k);
    fw::ui::UISystem::processKeys(*fw::Engine::instance().scene());
    fw::Input::releaseKey(k);
    frames(1);
  }
  void keys(const std::string& list) {
    std::istringstream in(list);
    for (std::string name; in >> name;) key(fw::keyFromName(name));
  }
  static std::string focusedName(fw::Scene& s) {
    fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(s);
    return nav && nav->focused ? nav->focused->name() : "<none>";
  }
  std::vector<std::string> clicks_;
};

TEST_F(KeyNavigationTest, MoveThenPressOrGoBack) {
  struct Case {
    const char* menu;
    int unlocked;
    const char* keys;     // before the last key
    const char* focused;  // then
    const char* last;     // Return or Escape
    const char* clicked;  // by the last key
  } cases[] = {
      // The first key only shows where the focus is.
      {"ui/PauseMenu", 1, "Down", "ResumeBtn", "Return", "ResumeBtn"},
      {"ui/PauseMenu", 1, "Down Down Down", "PersBtn", "Return", "PersBtn"},
      // Without a recorded solution "Show me" is hidden: the focus stops at the last shown button.
      {"ui/PauseMenu", 1, "Down Down Down Down Down Down Down", "MenuBtn", "Return", "MenuBtn"},
      {"ui/PauseMenu", 1, "Down Down Up Up", "SettingsBtn", "Return", "SettingsBtn"},
      {"ui/PauseMenu", 1, "Down Down Down", "PersBtn", "Escape", "ResumeBtn"},
      {"ui/WinMenu", 1, "Right", "NextBtn", "Return", "NextBtn"},
      {"ui/WinMenu", 1, "Right Left", "MenuBtn", "Return", "MenuBtn"},
      {"ui/WinMenu", 1, "PadLeft PadLeft PadRight", "NextBtn", "Escape", "MenuBtn"},
      {"ui/ChangePersMenu", 4, "Down", "OkBtn", "Space", "RegularLoad/OkBtn"},
      {"ui/ChangePersMenu", 4, "Down Right Right", "MenuBtn", "Return", "RegularLoad/MenuBtn"},
      {"ui/ChangePersMenu", 4, "Down Up", "Pers0", "Return", "PersLayer/Pers0"},
      {"ui/ChangePersMenu", 4, "Down Right Up Left", "Pers2", "Return", "PersLayer/Pers2"},
      {"ui/ChangePersMenu", 4, "Down Up Right", "Pers1", "Escape", "RegularLoad/MenuBtn"},
      // One hero only: the picker is hidden and the arrows stay among the buttons.
      {"ui/ChangePersMenu", 1, "Down Up Up Right Left", "OkBtn", "Return", "RegularLoad/OkBtn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.keys + " " + c.last);
    unlock(c.unlocked);
    fw::Input::reset();
    auto& s = newScene();
    clicks_.clear();
    fw::GameObject* root = place(s, c.menu);
    ASSERT_NE(root, nullptr);
    root->setActive(true);
    frames(1);
    watch(root);
    keys(c.keys);
    EXPECT_EQ(focusedName(s), c.focused);
    EXPECT_TRUE(clicks_.empty());
    key(fw::keyFromName(c.last));
    EXPECT_EQ(clicks_, std::vector<std::string>{c.clicked});
  }
}

TEST_F(KeyNavigationTest, DialogOnTopTakesTheKeysAndNoIsTheSafeStart) {
  struct Case {
    const char* keys;
    int yes, no;
  } cases[] = {{"Return", 0, 1}, {"Left Return", 0, 1}, {"Left Left Return", 1, 0},
               {"Left Left Right Return", 0, 1}, {"Escape", 0, 1}, {"Left Left Escape", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fw::Input::reset();
    auto& s = newScene();
    fw::GameObject* pause = place(s, "ui/PauseMenu");
    pause->setActive(true);
    int yes = 0, no = 0;
    auto* w = fallwise::YesNoWindow::open(fw::Resources::loadTemplate("ui/YesNoWindow"), *pause, "pauseH", "menu_exit",
                                          [&yes] { ++yes; }, [&no] { ++no; });
    ASSERT_NE(w, nullptr);
    frames(1);
    EXPECT_EQ(fw::ui::UISystem::activeNavigation(s), w->getComponent<fw::ui::KeyNavigation>());
    keys(c.keys);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
    frames(1);
  }
}

TEST_F(KeyNavigationTest, TakenKeysAreHiddenFromTheRestOfTheFrame) {
  auto& s = newScene();
  place(s, "ui/PauseMenu")->setActive(true);
  frames(1);
  for (fw::Key k : {fw::Key::Left, fw::Key::PadUp, fw::Key::Return, fw::Key::Escape, fw::Key::D}) {
    fw::Input::beginFrame();
    fw::Input::pressKey(k);
    fw::ui::UISystem::processKeys(s);
    EXPECT_FALSE(fw::Input::getKeyDown(k)) << fw::keyName(k);
    EXPECT_EQ(fw::Input::firstScancodeDown(), 0) << fw::keyName(k);
    fw::Input::releaseKey(k);
    frames(1);
  }
  // No menu: the keys stay the game's.
  s.find("PauseMenu")->setActive(false);
  fw::Input::beginFrame();
  fw::Input::pressKey(fw::Key::Left);
  fw::ui::UISystem::processKeys(s);
  EXPECT_TRUE(fw::Input::getKeyDown(fw::Key::Left));
}

TEST_F(KeyNavigationTest, RingShowsForKeysAndForThePointerOverTheFocus) {
  auto& s = newScene();
  place(s, "ui/PauseMenu")->setActive(true);
  frames(1);
  fw::ui::KeyNavigation* nav = fw::ui::UISystem::activeNavigation(s);
  ASSERT_NE(nav, nullptr);
  EXPECT_FALSE(nav->ringShown());  // a mouse player sees no focus until it means something
  key(fw::Key::Down);
  EXPECT_TRUE(nav->ringShown());
  fw::Input::touchAt({5, 5});  // the pointer used, away from every button
  fw::Input::releaseTouch();
  EXPECT_FALSE(nav->ringShown());
}

TEST_F(KeyNavigationTest, TheRingIsDrawnOnceInAScenesFirstFrame) {
  auto& s = newScene();
  place(s, "ui/PauseMenu")->setActive(true);
  frames(1);
  key(fw::Key::Down);
  ASSERT_TRUE(fw::ui::UISystem::activeNavigation(s)->ringShown());
  auto device = fw::RenderDevice::offscreen(320, 180);
  ASSERT_TRUE(device);
  device->drawStandIns(false);
  // The first frame also walks what the scene hides, after it is drawn: nothing may land on it.
  fw::drawScene(*device, s, {});
  fw::Image first = device->readPixels();
  fw::drawScene(*device, s, {});
  EXPECT_EQ(first.bytes(), device->readPixels().bytes());
}

}  // namespace
