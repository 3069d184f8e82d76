/*
 * Checks the yes/no dialog and the way a button's contents sink while it is held. A dialog opens
 * over a menu object, takes its place and half its scale, fills its captions from translation
 * keys, then runs one of two given actions and removes itself. The actions here count their calls,
 * so a test can tell a missed call from a doubled one.
 */
#include "menu_test_support.h"
#include "ui/ui_button.h"
#include "ui/yes_no_window.h"

namespace {

using fallwise::YesNoWindow;

class DialogTest : public uitest::MenuTest {
 protected:
  // The actions keep the pointers yes and no, so the caller's counters have to live until the
  // dialog closes. The menu's shifted place and doubled scale show whether the dialog takes them
  // into account.
  YesNoWindow* openDialog(fw::Scene& s, int* yes, int* no) {
    auto* menu = s.createObject("Menu");
    menu->transform().setLocalScale(fw::Vec3(2, 2, 1));
    menu->transform().setPosition(fw::Vec3(3, 4, 0));
    return YesNoWindow::open(fw::Resources::loadTemplate("ui/YesNoWindow"), *menu, "pauseH", "menu_exit",
                             [yes] { ++*yes; }, [no] { ++*no; });
  }
};

TEST_F(DialogTest, CaptionsItselfBeforeItsFirstFrame) {
  auto& s = newScene();
  int yes = 0, no = 0;
  YesNoWindow* w = openDialog(s, &yes, &no);
  ASSERT_NE(w, nullptr);
  auto* root = &w->gameObject();
  EXPECT_EQ(root->transform().localScale(), fw::Vec3(1, 1, 0.5f));  // half the menu's world scale
  EXPECT_EQ(root->transform().position(), fw::Vec3(3, 4, 0));
  frames(1);
  EXPECT_EQ(textAt(root, "Window/Head"), "Pause");
  EXPECT_EQ(textAt(root, "Window/Message"), "Leave the level and return to the menu?");
  EXPECT_EQ(textAt(root, "Window/YesBtn/Caption"), "Yes");
  EXPECT_EQ(textAt(root, "Window/NoBtn/Caption"), "No");
}

TEST_F(DialogTest, EachButtonRunsItsActionOnceAndCloses) {
  struct Case {
    const char* button;
    int yes, no;
  } cases[] = {{"Window/YesBtn", 1, 0}, {"Window/NoBtn", 0, 1}, {"Window/QuitButton", 0, 1}};  // close is No
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    auto& s = newScene();
    int yes = 0, no = 0;
    YesNoWindow* w = openDialog(s, &yes, &no);
    ASSERT_NE(w, nullptr);
    fw::Ref<fw::GameObject> root(&w->gameObject());
    frames(1);
    auto* b = root->find(c.button)->getComponent<fw::ui::Button>();
    ASSERT_NE(b, nullptr);
    b->click();
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
    // The window is destroyed within click(), so w must not be used from here on; the Ref tells
    // that it is gone.
    EXPECT_FALSE(root);  // removed
    frames(1);
  }
}

TEST_F(DialogTest, MissingKeysShowHashKey) {
  auto& s = newScene();
  auto* menu = s.createObject("Menu");
  YesNoWindow* w = YesNoWindow::open(fw::Resources::loadTemplate("ui/YesNoWindow"), *menu, "nope", "", {}, {});
  ASSERT_NE(w, nullptr);
  frames(1);
  EXPECT_EQ(textAt(&w->gameObject(), "Window/Head"), "#nope");
  // Actions left unset are harmless.
  w->yes();
}

TEST_F(DialogTest, NoTemplateOpensNothing) {
  auto& s = newScene();
  auto* menu = s.createObject("Menu");
  // An empty template gives null instead of a window, so callers have to test the result before
  // using it.
  EXPECT_EQ(YesNoWindow::open(fw::Prefab(), *menu, "pauseH", "menu_exit", {}, {}), nullptr);
}

TEST_F(DialogTest, ButtonContentsSinkWhileHeldAndComeBackOnReleaseOrDragOff) {
  auto& s = newScene();
  auto* button = s.createObject("Button");
  auto* caption = s.createObject("Caption", &button->transform());
  auto* icon = s.createObject("Icon", &button->transform());
  caption->transform().setLocalPosition(fw::Vec3(0, 4, 0));
  icon->transform().setLocalPosition(fw::Vec3(10, -2, 0));
  auto* ub = button->addComponent<fallwise::UIButton>();
  ub->pointerDown();
  // The contents sink by 3, from 4 to 1 and from -2 to -5, and keep their x.
  EXPECT_EQ(caption->transform().localPosition(), fw::Vec3(0, 1, 0));
  EXPECT_EQ(icon->transform().localPosition(), fw::Vec3(10, -5, 0));
  EXPECT_EQ(button->transform().localPosition(), fw::Vec3(0, 0, 0));  // the button itself stays
  ub->pointerExit();  // dragged off
  EXPECT_EQ(caption->transform().localPosition(), fw::Vec3(0, 4, 0));
  // The release after leaving must change nothing: lifting by 3 a second time would put the
  // caption at 7.
  ub->pointerUp();  // released elsewhere
  EXPECT_EQ(caption->transform().localPosition(), fw::Vec3(0, 4, 0));
  EXPECT_EQ(icon->transform().localPosition(), fw::Vec3(10, -2, 0));
  // A second press has to start from the rest position, or the offset would build up.
  ub->pointerDown();
  ub->pointerUp();
  EXPECT_EQ(icon->transform().localPosition(), fw::Vec3(10, -2, 0));
}

}  // namespace
