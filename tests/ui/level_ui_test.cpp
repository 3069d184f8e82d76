/*
 * Checks the in-level message line and the pause menu, both placed from their templates into an
 * empty scene. Time moves only through frames(), where 60 frames make one second, so rise and fade
 * are compared with exact fractions of the message's two seconds. The pause menu tests set the
 * build flag, cheat or checkpoint before opening the menu, since it reads them as it becomes
 * active or when leaving is asked for.
 */
#include "menu_test_support.h"
#include "ui/level_ui.h"
#include "ui/pause_menu.h"
#include "ui/yes_no_window.h"

namespace {

using fallwise::LocalSettings;

using fallwise::LevelUI;
using fallwise::PauseMenu;

class LevelUITest : public uitest::MenuTest {
 protected:
  // A fresh scene per call. The component belongs to that scene and is gone once another replaces
  // it.
  LevelUI* ui() {
    auto& s = newScene();
    return place(s, "ui/LevelUI")->getComponent<LevelUI>();
  }
};

TEST_F(LevelUITest, MessageRisesAndFadesOverTwoSeconds) {
  LevelUI* u = ui();
  fw::GameObject* text = u->textObj.get();
  const fw::Vec3 start = u->startPos;
  u->showMessage("levelSaved");
  auto* t = text->getComponent<fw::ui::Text>();
  EXPECT_EQ(t->text, "Checkpoint saved");
  frames(60);  // one second: half-way
  // The message climbs 100 units while its alpha falls from 1 to 0, so half the time gives 50
  // units and 0.5.
  EXPECT_NEAR(text->transform().localPosition().y, start.y + 50, 2);
  EXPECT_NEAR(t->color.a, 0.5f, 0.02f);
  // 122 frames in all, two past the end at 120, so the routine has finished and the final values
  // are exact.
  frames(62);
  EXPECT_NEAR(text->transform().localPosition().y, start.y + 100, 1e-3);
  EXPECT_FLOAT_EQ(t->color.a, 0);
  EXPECT_FALSE(u->routine.running());
}

TEST_F(LevelUITest, ANewMessageReplacesTheOldAtOnce) {
  LevelUI* u = ui();
  fw::GameObject* text = u->textObj.get();
  u->showMessage("levelSaved");
  frames(30);
  u->showMessage("nope");
  auto* t = text->getComponent<fw::ui::Text>();
  // A key without a translation is shown as the key itself behind a '#'.
  EXPECT_EQ(t->text, "#nope");
  // No frame has run since the second call, so showMessage itself must put back the alpha and the
  // position.
  EXPECT_NEAR(t->color.a, 1, 0.01f);
  EXPECT_NEAR(text->transform().localPosition().y, u->startPos.y, 2);
  frames(60);  // one second after the second message, not 1.5 s
  // Had the first message's routine gone on, 90 frames would have brought the alpha to about 0.25.
  EXPECT_NEAR(t->color.a, 0.5f, 0.02f);
}

TEST_F(LevelUITest, MessageStandsStillWhilePaused) {
  LevelUI* u = ui();
  fw::Time::setTimeScale(0);
  u->showMessage("levelSaved");
  // As many frames as a whole message lasts, yet nothing moves, as the routine follows scaled
  // time.
  frames(120);
  EXPECT_NEAR(u->textObj->transform().localPosition().y, u->startPos.y, 1e-3);
  EXPECT_FLOAT_EQ(u->textObj->getComponent<fw::ui::Text>()->color.a, 1);
  fw::Time::setTimeScale(1);
  frames(130);
  EXPECT_FLOAT_EQ(u->textObj->getComponent<fw::ui::Text>()->color.a, 0);
}

class PauseMenuTest : public uitest::MenuTest {
 protected:
  PauseMenu* open() {
    auto& s = newScene();
    auto* root = place(s, "ui/PauseMenu");
    root->setActive(true);
    // One frame lets the newly active menu start up before a test reads it.
    frames(1);
    return root->getComponent<PauseMenu>();
  }
};

TEST_F(PauseMenuTest, DeveloperSwitchesOnlyInADevelopmentBuild) {
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev);
    fw::Time::setDevelopmentBuild(dev);
    PauseMenu* m = open();
    for (auto* go : {m->cheatBtn.get(), m->resetBtn.get(), m->useSuccMenuBtn.get(), m->cheatIndicator.get(),
                     m->succMenuIndicator.get()})
      EXPECT_EQ(go->activeInHierarchy(), dev) << go->name();
    EXPECT_EQ(textAt(&m->gameObject(), "Head"), "Pause");
    EXPECT_EQ(textAt(&m->gameObject(), "RestartBtn/Caption"), "Restart");
    if (!dev) continue;
    EXPECT_EQ(m->cheatIndicator->getComponent<fw::ui::Text>()->text, "NO");
    m->changeCheat();
    EXPECT_TRUE(fallwise::localSettings().immortalCheat);
    EXPECT_EQ(m->cheatIndicator->getComponent<fw::ui::Text>()->text, "YES");
    // Switches the cheat off again, leaving the setting as it was found.
    m->changeCheat();
  }
}

TEST_F(PauseMenuTest, ReleaseBuildNeverSetsTheIndicators) {
  PauseMenu* m = open();
  std::string before = m->cheatIndicator->getComponent<fw::ui::Text>()->text;
  // Turning the object off and on repeats its enabling with the cheat now set. In a release build
  // the indicator must still keep the text it had.
  m->gameObject().setActive(false);
  fallwise::localSettings().immortalCheat = true;
  m->gameObject().setActive(true);
  EXPECT_EQ(m->cheatIndicator->getComponent<fw::ui::Text>()->text, before);
}

TEST_F(PauseMenuTest, LeavingAsksFirstAndNoReturnsToThePausedMenu) {
  for (bool checkpoint : {false, true}) {
    SCOPED_TRACE(checkpoint);
    // The presence of a checkpoint selects the question: "save_exit" with one, "menu_exit"
    // without.
    if (checkpoint) fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
    else fallwise::localSettings().levelSave.reset();
    PauseMenu* m = open();
    // Stopped as in a real pause, so the check after the answer shows that declining does not
    // start the clock.
    fw::Time::setTimeScale(0);
    m->toMenu();
    auto* w = m->scene().findObjectOfType<fallwise::YesNoWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->messageText, checkpoint ? "save_exit" : "menu_exit");
    EXPECT_FALSE(m->gameObject().activeSelf());
    frames(1);  // the dialog works with the clock stopped
    EXPECT_EQ(textAt(&w->gameObject(), "Window/Head"), "Pause");
    // In this dialog QuitButton is the one that declines: it brings the pause menu back.
    w->QuitButton->getComponent<fw::ui::Button>()->click();
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_EQ(fw::Time::timeScale(), 0);
    fw::Time::setTimeScale(1);
  }
}

}  // namespace
