/*
 * Opens the character menu with settings prepared beforehand and checks the picker, the button
 * groups and the dialog that asks before leaving. The settings come first, because the menu takes
 * its look from the unlocked levels, the language and the checkpoint as it starts. Picks go in
 * through setPers() and come back out as the stored playerType and as a four-letter string of slot
 * states. The last test instead lets a level raise the menu after a death and looks at it in the
 * render phase.
 */
#include "menu_test_support.h"
#include "ui/change_pers_menu.h"
#include "ui/yes_no_window.h"
#include "core/physics_controller.h"
#include "platform/engine/engine.h"

namespace {

using fallwise::ChangePersMenu;
using PT = fallwise::LocalSettings::PlayerType;
using fallwise::LocalSettings;

// Per slot: 'C' chosen, 'A' available, 'L' locked, from the marker and the highlight.
std::string slots(ChangePersMenu* m) {
  // Reads a slot from what is switched on, not from the menu's data. A mixed state, such as the
  // marker's child 0 on with the highlight off, gives '?', so the comparison fails and shows which
  // slot is half updated.
  std::string out;
  for (int k = 0; k < 4; ++k) {
    fw::Transform& ind = m->indicators[size_t(k)]->transform();
    bool c0 = ind.child(0)->gameObject().activeSelf(), c1 = ind.child(1)->gameObject().activeSelf(),
         c2 = ind.child(2)->gameObject().activeSelf(), shine = m->shiners[size_t(k)]->activeSelf();
    // Child 1 belongs to none of the three states and must stay off.
    EXPECT_FALSE(c1);
    out += c0 && shine && !c2 ? 'C' : (!c0 && !c2 && !shine ? 'A' : (c2 && !c0 && !shine ? 'L' : '?'));
  }
  return out;
}

class ChangePersMenuTest : public uitest::MenuTest {
 protected:
  // Makes a new scene at every call, so a loop can open the menu afresh under changed settings.
  ChangePersMenu* open() {
    auto& s = newScene();
    auto* root = place(s, "ui/ChangePersMenu");
    root->setActive(true);
    frames(1);  // start() when first shown
    return root->getComponent<ChangePersMenu>();
  }
};

TEST_F(ChangePersMenuTest, OnlyOneCharacterHidesThePicker) {
  unlock(1);
  ChangePersMenu* m = open();
  EXPECT_EQ(slots(m), "CLLL");
  EXPECT_FALSE(m->persBtnsLayer->activeSelf());
  for (auto& b : m->btnPers) EXPECT_FALSE(b->activeSelf());
  // With no picker the buttons move to y 141. Both groups go to the same place, as one stands in
  // for the other depending on the checkpoint.
  EXPECT_FLOAT_EQ(m->regularLoad->transform().localPosition().y, 141);
  EXPECT_FLOAT_EQ(m->loadWithSave->transform().localPosition().y, 141);
  EXPECT_FLOAT_EQ(m->loadWithSave->transform().localPosition().x, m->regularLoad->transform().localPosition().x);
  EXPECT_EQ(textAt(&m->gameObject(), "RegularLoad/OkBtn/Caption"), "Restart");
  EXPECT_EQ(textAt(&m->gameObject(), "RegularLoad/MenuBtn/Caption"), "Menu");
  // In the picker's place: the one hero, and why the menu is here.
  EXPECT_TRUE(shown(&m->gameObject(), "Alone"));
  EXPECT_EQ(spriteAt(m->alonePic.get()), "sprites/ui/pers_man.svg");
  EXPECT_EQ(textAt(&m->gameObject(), "Alone/Caption"), "Dan falls alone for now: more heroes join as you clear levels.");
}

TEST_F(ChangePersMenuTest, SeveralCharactersNeedNoLoneHero) {
  unlock(4);
  EXPECT_FALSE(shown(&open()->gameObject(), "Alone"));
}

TEST_F(ChangePersMenuTest, SeveralCharactersShowTheirStates) {
  unlock(4);  // Girl unlocks with level 3
  ChangePersMenu* m = open();
  EXPECT_TRUE(m->persBtnsLayer->activeSelf());
  // Man is chosen, Girl is open, and the two after her are still locked.
  EXPECT_EQ(slots(m), "CALL");
  EXPECT_EQ(spriteAt(m->imgs[3].get()), "sprites/ui/pers_captain_gray.svg");
  EXPECT_EQ(spriteAt(&m->imgs[3]->transform().child(0)->gameObject()), "sprites/ui/pers_bg_gray.svg");
  EXPECT_EQ(spriteAt(m->imgs[1].get()), "sprites/ui/pers_girl.svg");
  EXPECT_EQ(textAt(&m->gameObject(), "PersLayer/Pers0/Label/Name"), "Dan");
  EXPECT_EQ(textAt(&m->gameObject(), "PersLayer/Pers3/Label/Name"), "Captain");
  // The move to 141 belongs to the hidden picker; with the picker shown the group keeps another
  // height.
  EXPECT_NE(m->regularLoad->transform().localPosition().y, 141);

  m->setPers(int(PT::Captain));  // locked: ignored
  // The setting and the marks are both checked, as a refused pick must change neither.
  EXPECT_EQ(fallwise::localSettings().playerType, PT::Man);
  EXPECT_EQ(slots(m), "CALL");
  m->setPers(int(PT::Girl));
  EXPECT_EQ(fallwise::localSettings().playerType, PT::Girl);
  // One pick changes two slots: Girl takes the mark and Man falls back to available.
  EXPECT_EQ(slots(m), "ACLL");
}

TEST_F(ChangePersMenuTest, PickingPulsesTheConfirmButton) {
  unlock(4);
  ChangePersMenu* m = open();
  fw::Transform& ok = m->okBtn->transform();
  const fw::Vec3 start = ok.localScale();
  m->setPers(int(PT::Girl));
  // Eight frames are about 0.133 s at 60 a second, just over one change, so the four steps follow
  // two full pulses up to 1.25 and back.
  struct Step {
    int frames;
    float scale;
  } steps[] = {{8, 1.25f}, {8, 1.0f}, {8, 1.25f}, {8, 1.0f}};  // each change ends on the first frame past 0.125 s
  for (const Step& st : steps) {
    frames(st.frames);
    EXPECT_NEAR(ok.localScale().x, start.x * st.scale, 0.02f);
  }
  frames(10);
  // Compared without tolerance: a small remainder could add up over many picks and leave the
  // button at the wrong size.
  EXPECT_EQ(ok.localScale(), start);  // exactly back
  EXPECT_FALSE(m->btnScaler.running());
}

TEST_F(ChangePersMenuTest, ButtonGroupFollowsTheCheckpoint) {
  unlock(4);
  ChangePersMenu* m = open();
  m->updBtns();
  EXPECT_TRUE(m->regularLoad->activeSelf());
  EXPECT_FALSE(m->loadWithSave->activeSelf());
  // updBtns() is called again once the save is there, to switch the groups over. The save may be
  // empty, as its presence decides.
  fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
  m->updBtns();
  EXPECT_FALSE(m->regularLoad->activeSelf());
  EXPECT_TRUE(m->loadWithSave->activeSelf());
}

TEST_F(ChangePersMenuTest, CheckpointButtonLayoutFollowsTheLanguage) {
  for (bool russian : {false, true}) {
    SCOPED_TRACE(russian);
    // The language number and the translator's texts are set separately, so both change before the
    // menu opens; otherwise the layout of one language could carry the captions of the other.
    fallwise::localSettings().lang = russian ? LocalSettings::LANG_RUSSIAN : 10;
    fallwise::translator().init(fw::Resources::readText(russian ? "data/lang/ru.json" : "data/lang/en.json"));
    ChangePersMenu* m = open();
    EXPECT_EQ(m->loadSaveBtn_RU->activeSelf(), russian);
    EXPECT_EQ(m->loadSaveBtn_EN->activeSelf(), !russian);
    auto& shownCaption = russian ? m->buttonOkTextS_RU : m->buttonOkTextS_EN;
    EXPECT_EQ(shownCaption->getComponent<fw::ui::Text>()->text, fallwise::translator().getKey("save_point"));
  }
}

// The message follows the checkpoint alone: with one it is save_exit and without one menu_exit,
// whether the question comes from reloadFullAsk() or toMenuAsk().
TEST_F(ChangePersMenuTest, ConfirmationPaths) {
  struct Case {
    bool checkpoint;
    bool full;
    const char* message;
  } cases[] = {{false, false, "menu_exit"}, {true, false, "save_exit"}, {true, true, "save_exit"}, {false, true, "menu_exit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.checkpoint << c.full);
    unlock(4);
    // Settings outlive a pass of the loop, so the other branch clears the save; the fourth case
    // comes after two that set one.
    if (c.checkpoint) fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
    else fallwise::localSettings().levelSave.reset();
    ChangePersMenu* m = open();
    c.full ? m->reloadFullAsk() : m->toMenuAsk();
    auto* w = m->scene().findObjectOfType<fallwise::YesNoWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->headText, "pauseH");
    EXPECT_EQ(w->messageText, c.message);
    // The menu steps aside while the question is up, so its buttons can't be pressed behind the
    // dialog.
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_FALSE(m->persBtnsLayer->activeSelf());
    frames(1);
    w->NoBtn->getComponent<fw::ui::Button>()->click();
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_TRUE(m->persBtnsLayer->activeSelf());
    // No frame is run after the click: the menu is back and the dialog gone by the time click()
    // returns.
    EXPECT_EQ(m->scene().findObjectOfType<fallwise::YesNoWindow>(), nullptr);
  }
}

// Cancelling restores the picker's state from before the question. Switching it on regardless
// would pass in ConfirmationPaths, where it was shown, but fail here.
TEST_F(ChangePersMenuTest, NoRestoresThePickerAsItWas) {
  unlock(1);  // picker hidden
  ChangePersMenu* m = open();
  m->toMenuAsk();
  auto* w = m->scene().findObjectOfType<fallwise::YesNoWindow>();
  ASSERT_NE(w, nullptr);
  w->no();
  EXPECT_TRUE(m->gameObject().activeSelf());
  EXPECT_FALSE(m->persBtnsLayer->activeSelf());
}

TEST_F(ChangePersMenuTest, FirstDrawnFrameAfterADeathIsSetUp) {
  // The menu comes up from the level's task three quarters of a second after the death, late in
  // a frame: what the first drawn frame shows is taken in the render phase.
  unlock(4);
  auto& s = newScene("LevelsProduction/L3");
  fallwise::localSettings().restartedLevel = true;  // no entry menu
  auto* menuRoot = place(s, "ui/ChangePersMenu");
  menuRoot->setActive(false);
  fw::GameObject* level = s.createObject("Level");
  auto* lm = level->addComponent<fallwise::LevelManager>();
  level->addComponent<fallwise::PhysicsController>();
  // The level gets the inactive menu as its failMenu and raises it itself; the test doesn't
  // activate it.
  lm->failMenu.reset(menuRoot);
  frames(2);
  auto* m = menuRoot->getComponent<ChangePersMenu>();
  ASSERT_NE(m, nullptr);

  // The hook stores the values here at once, since later frames could have put a bad first frame
  // right by the end of the run.
  std::string firstSlots, firstName, firstOk, firstMenu;
  bool seen = false;
  fw::Engine::instance().addHook(fw::Phase::Render, [&](fw::Scene*) {
    // Waits for the first render with the menu up and takes that one only; the frames after it
    // pass by.
    if (seen || !menuRoot->activeInHierarchy()) return;
    seen = true;
    firstSlots = slots(m);
    firstName = textAt(menuRoot, "PersLayer/Pers1/Label/Name");
    firstOk = textAt(menuRoot, "RegularLoad/OkBtn/Caption");
    firstMenu = textAt(menuRoot, "RegularLoad/MenuBtn/Caption");
  });
  lm->ballDamage();
  // 60 frames are about one second, enough for the delay of 0.75 s.
  frames(60);
  // Without this check, a menu that stayed hidden would show up merely as four empty strings.
  ASSERT_TRUE(seen);
  EXPECT_EQ(firstSlots, "CALL");
  EXPECT_EQ(firstName, "Mia");
  EXPECT_EQ(firstOk, "Restart");
  EXPECT_EQ(firstMenu, "Menu");
}

}  // namespace
