/*
 * Runs small levels with tutorial windows, hand hints and arrows, and checks how they hold the
 * level back and let it go again. The first window opens while the level starts and stops time;
 * closing it brings up the next, and closing the last sets time going and records the funnel step.
 * A hand hint leaves time running but narrows gravity to one direction through the level's
 * expectDirection, then removes itself once that turn is made. Hints are added to a level that
 * already runs, and frames are stepped between an action and those effects that come a frame
 * later.
 */
#include "tutorial/tutorial.h"

#include <gtest/gtest.h>

#include "platform/http/local_http_server.h"
#include "core/level_fixture.h"
#include "platform/engine/app_config.h"
#include "platform/ui/ui.h"
#include "tutorial/hand_tutor.h"
#include "tutorial/tutor_arrow.h"
#include "ui/translator.h"

using namespace coretest;
using fallwise::HandTutor;
using fallwise::LocalSettings;
using fallwise::Tutorial;
using fallwise::TutorArrow;

namespace {

// Repeats ch n times, so n counts characters rather than bytes: 90 of the Cyrillic letter used
// below are 180 bytes in UTF-8.
std::string letters(int n, const std::string& ch = "a") {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}

class TutorialTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Reports go to a port where nothing listens.
    fw::AppConfig::statsUrl = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";
    // The strings are given right here, so the tests depend on these keys and not on the game's
    // language files. The long bodies lie on both sides of the font size limits.
    fallwise::translator().init(R"({"h1": "First", "b1": "Swipe down", "h2": "Second", "b2": "Reach the exit",
      "clickToNext": "Click to continue", "b151": ")" + letters(151) + R"(", "b91": ")" + letters(91) +
                               R"(", "b90": ")" + letters(90) + R"(", "ru151": ")" + letters(151, "ж") +
                               R"(", "ru90": ")" + letters(90, "ж") + R"("})");
  }
  void TearDown() override {
    // The URL is static, so left alone it would carry over to tests that run later in the same
    // process.
    fw::AppConfig::statsUrl.clear();
    LevelTest::TearDown();
  }
  // Whether pic2 is set decides the layout: with it left empty the window uses its one big frame.
  static Tutorial::Preset preset(const std::string& head, const std::string& body, bool two = false) {
    Tutorial::Preset p;
    p.pic1 = fw::Sprite("sprites/tutorial/pic_swipe_down.svg");
    if (two) p.pic2 = fw::Sprite("sprites/tutorial/pic_keys.svg");
    p.headKey = head;
    p.bodyKey = body;
    return p;
  }
  // A level with a hero and these windows; started and run until the hero is registered.
  void levelWithTutors(std::vector<Tutorial::Preset> tutors, bool failMenuShown = false) {
    LevelOptions o;
    o.withHero = true;
    build(o);
    // The windows and their template must be on the level before wake(), because the first one
    // opens as the level starts.
    lm->tutors = std::move(tutors);
    lm->tutorPref = fw::Resources::loadTemplate("tutorial/Window");
    // Shown this early, the menu is already up when the level decides whether to open a window.
    if (failMenuShown) lm->failMenu->initActive(true);
    wake();
    frames(2);
  }
  // The search skips inactive objects, so a window that waits its turn or is put aside by the
  // pause isn't found; null means that none is showing.
  Tutorial* window() const { return fw::Engine::instance().scene()->findObjectOfType<Tutorial>(); }
  static fw::ui::Text* text(const fw::Ref<fw::GameObject>& go) { return go->getComponent<fw::ui::Text>(); }
};

TEST_F(TutorialTest, TwoWindowsOneAfterTheOtherThenTheFunnelStepAndPlay) {
  levelWithTutors({preset("h1", "b1"), preset("h2", "b2", true)});
  ASSERT_NE(lm->playerDoll.get(), nullptr);
  EXPECT_EQ(fallwise::localSettings().lastStage, 2);  // level_opened at registration
  EXPECT_EQ(fw::Time::timeScale(), 0);

  Tutorial* first = window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fw::Engine::instance().scene()->findObjectsOfType<Tutorial>().size(), 1u);
  EXPECT_EQ(lm->activeTutor.get(), &first->gameObject());
  EXPECT_EQ(text(first->header)->text, "First");
  EXPECT_EQ(text(first->body)->text, "Swipe down");
  EXPECT_EQ(text(first->clickToNext)->text, "Click to continue");
  EXPECT_EQ(first->transform().position(), fw::Vec3(0, 1, -1));
  EXPECT_EQ(first->transform().localScale(), fw::Vec3(0.02f, 0.02f, 0.02f));

  // Turning gravity is refused while a window is up (the start direction too, since the first
  // window opens just before it is applied); frames go on at time scale 0.
  EXPECT_EQ(lm->gravityDirection, Direction::Zero);
  lm->changeGravity(Direction::Right);
  EXPECT_EQ(lm->gravityDirection, Direction::Zero);
  frames(30);
  EXPECT_EQ(window(), first);

  // Found by its text through the UI system, so the button's wiring is tested too; the second
  // window is closed by a direct click().
  ASSERT_TRUE(fw::ui::UISystem::pressByText(*fw::Engine::instance().scene(), "Continue"));
  frames(2);
  Tutorial* second = window();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(text(second->header)->text, "Second");
  EXPECT_EQ(fallwise::localSettings().lastStage, 2);  // not yet
  // Time stays stopped from one window to the next; the last close sets it back to 1.
  EXPECT_EQ(fw::Time::timeScale(), 0);

  second->click();
  frames(2);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(fallwise::localSettings().lastStage, 3);  // tutor_touched, once
  EXPECT_EQ(fw::Time::timeScale(), 1);
  EXPECT_EQ(lm->activeTutor.get(), nullptr);
  // The same turn that was refused above now goes through, as activeTutor is empty.
  lm->changeGravity(Direction::Right);
  EXPECT_EQ(lm->gravityDirection, Direction::Right);
}

// The window is drawn above every menu, so pausing puts it aside; resuming brings it back with
// the level still held until the window is closed.
TEST_F(TutorialTest, PauseOverAWindowPutsItAsideAndResumeBringsItBackStill) {
  levelWithTutors({preset("h1", "b1")});
  Tutorial* w = window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(lm->pauseMenu);
  // pause() is a toggle: this call sets pauseFlag, and the next one clears it.
  lm->pause();
  frames(1);
  EXPECT_TRUE(lm->pauseFlag);
  EXPECT_TRUE(lm->pauseMenu->activeInHierarchy());
  EXPECT_FALSE(w->gameObject().activeInHierarchy());
  EXPECT_EQ(fw::Time::timeScale(), 0);

  lm->pause();
  frames(1);
  EXPECT_FALSE(lm->pauseFlag);
  EXPECT_FALSE(lm->pauseMenu->activeInHierarchy());
  EXPECT_TRUE(w->gameObject().activeInHierarchy());
  // Resuming must not set the scale to 1 by itself: the window is up again and still holds the
  // level.
  EXPECT_EQ(fw::Time::timeScale(), 0);
  lm->changeGravity(Direction::Right);
  EXPECT_EQ(lm->gravityDirection, Direction::Zero);

  w->click();
  frames(2);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(fw::Time::timeScale(), 1);
  // Without a window, pause and resume are as ever.
  lm->pause();
  lm->pause();
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

TEST_F(TutorialTest, TheFunnelStepIsReportedOnlyUpToStageTwo) {
  // Set before the level starts, so both level_opened (2) and tutor_touched (3) would be steps
  // back from 4; neither may lower it.
  fallwise::localSettings().lastStage = 4;
  levelWithTutors({preset("h1", "b1")});
  window()->click();
  frames(2);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(fallwise::localSettings().lastStage, 4);
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

// Two separate reasons to open no window, each on a level of its own. Time scale 1 shows that the
// level isn't left waiting for a window nobody can close.
TEST_F(TutorialTest, NoWindowsWhileTheCharacterMenuIsUpOrWithACheckpoint) {
  levelWithTutors({preset("h1", "b1")}, true);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(fw::Time::timeScale(), 1);

  // An empty save is enough: what counts is that levelSave is set, not what it holds.
  fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
  levelWithTutors({preset("h1", "b1")});
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

TEST_F(TutorialTest, WindowsToComeWaitHiddenWithTheirPicturesInPlace) {
  // Made with the first, so the renderer can ready their pictures while it is read.
  levelWithTutors({preset("h1", "b1"), preset("h2", "b2", true)});
  // The argument true takes in inactive objects, which is how the waiting window is found.
  std::vector<Tutorial*> all = fw::Engine::instance().scene()->findObjectsOfType<Tutorial>(true);
  ASSERT_EQ(all.size(), 2u);
  // The order of the search result isn't relied on: whichever isn't the showing window is the
  // waiting one.
  Tutorial* later = all[0] == window() ? all[1] : all[0];
  EXPECT_FALSE(later->gameObject().activeInHierarchy());
  EXPECT_EQ(later->pic2->getComponent<fw::ui::Image>()->sprite.path(), "sprites/tutorial/pic_keys.svg");
  window()->click();
  frames(2);
  // The same object comes up, so the second window is switched on rather than created at this
  // point.
  EXPECT_EQ(window(), later);
  EXPECT_EQ(text(later->header)->text, "Second");
}

// The big picture with its frame and the two small pictures exclude each other, so the checks
// cover what is off as well as what is on.
TEST_F(TutorialTest, OnePictureGoesInTheBigFrameTwoSitSideBySide) {
  levelWithTutors({preset("h1", "b1"), preset("h2", "b2", true)});
  Tutorial* one = window();
  EXPECT_TRUE(one->picBig->activeSelf());
  EXPECT_TRUE(one->frameBig->activeSelf());
  EXPECT_FALSE(one->pic1->activeSelf());
  EXPECT_FALSE(one->pic2->activeSelf());
  EXPECT_EQ(one->picBig->getComponent<fw::ui::Image>()->sprite.path(), "sprites/tutorial/pic_swipe_down.svg");
  one->click();
  frames(2);
  Tutorial* two = window();
  EXPECT_FALSE(two->picBig->activeSelf());
  EXPECT_FALSE(two->frameBig->activeSelf());
  EXPECT_TRUE(two->pic1->activeSelf());
  EXPECT_TRUE(two->pic2->activeSelf());
  EXPECT_EQ(two->pic1->getComponent<fw::ui::Image>()->sprite.path(), "sprites/tutorial/pic_swipe_down.svg");
  EXPECT_EQ(two->pic2->getComponent<fw::ui::Image>()->sprite.path(), "sprites/tutorial/pic_keys.svg");
}

// More than 150 characters gives size 17, more than 90 gives 20, and a shorter body keeps the
// template's size.
TEST_F(TutorialTest, BodyFontSizeByCharacterCount) {
  struct Case {
    const char* key;
    int size;
  };
  const int templateSize = 24;  // the window template's body size
  // The Russian rows tell characters from bytes: ru90 is 180 bytes, so a count of bytes would make
  // it 17 instead of 24.
  const Case cases[] = {{"b151", 17}, {"b91", 20}, {"b90", templateSize}, {"ru151", 17}, {"ru90", templateSize}};
  std::vector<Tutorial::Preset> tutors;
  for (auto& c : cases) tutors.push_back(preset("h1", c.key));
  // The windows are queued on one level, and the click at the end of a pass brings up the one for
  // the next case.
  levelWithTutors(tutors);
  for (auto& c : cases) {
    Tutorial* w = window();
    ASSERT_NE(w, nullptr) << c.key;
    EXPECT_EQ(text(w->body)->fontSize, c.size) << c.key;
    w->click();
    frames(2);
  }
  // The second argument is the size to fall back on; 30 differs from the template's 24, so the
  // result for 90 must come from it. Exactly 150 still gives 20, as the limit itself belongs to
  // the range below.
  EXPECT_EQ(Tutorial::bodyFontSize(151, 30), 17);
  EXPECT_EQ(Tutorial::bodyFontSize(150, 30), 20);
  EXPECT_EQ(Tutorial::bodyFontSize(91, 30), 20);
  EXPECT_EQ(Tutorial::bodyFontSize(90, 30), 30);
}

// ---- hand hints -----------------------------------------------------------------------------

class HandHintTest : public TutorialTest {
 protected:
  // Puts a hint into the running scene and sets its target before its first frame, when the hint
  // compares it with the current gravity. Pass active as false for one that waits for a message.
  HandTutor* hint(const std::string& name, Direction target, bool active = true) {
    fw::Scene& s = *fw::Engine::instance().scene();
    fw::GameObject* go = s.instantiate(fw::Resources::loadTemplate("tutorial/HandHint"), fw::Vec3(1, 2, 0), 0);
    go->setName(name);
    auto* h = go->getComponent<HandTutor>();
    h->targetDirection = target;
    if (!active) {
      h->Active = false;
      h->run();  // restart as a waiting hint would have started
      // run() switches Active on, so it has to be cleared again, or the hint would start without
      // its message.
      h->Active = false;
    }
    return h;
  }
  void startLevel(Direction start = Direction::Down) {
    LevelOptions o;
    o.withHero = true;
    o.start = start;
    level3(o);
    // These frames let the level apply its start direction, which later checks take as the gravity
    // to begin with.
    frames(2);
  }
};

TEST_F(HandHintTest, WhileAHintForRightRunsOnlyRightTurnsGravity) {
  startLevel();
  HandTutor* h = hint("Hint", Direction::Right);
  // The hint destroys itself when done and h then dangles; the Ref turns false instead, so the end
  // is checked through it.
  fw::Ref<fw::GameObject> go(&h->gameObject());
  EXPECT_FALSE(h->Hand->activeSelf());
  frames(1);
  EXPECT_TRUE(h->Hand->activeSelf());  // physics active, no menu
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
  // At 60 frames a second, 1 + 31 frames make about 0.53 s, so the delay has run out and the hint
  // has named its direction to the level.
  frames(31);  // past the half second
  EXPECT_EQ(lm->expectDirection, Direction::Right);
  for (Direction d : {Direction::Up, Direction::Left}) {
    lm->changeGravity(d);
    EXPECT_EQ(lm->gravityDirection, Direction::Down);
  }
  lm->changeGravity(Direction::Right);
  EXPECT_EQ(lm->gravityDirection, Direction::Right);
  // The hint notices the turn on its next frame and, as it goes, expectDirection returns to Zero,
  // which lifts the limit.
  frames(1);
  EXPECT_FALSE(go);
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
  lm->changeGravity(Direction::Up);
  EXPECT_EQ(lm->gravityDirection, Direction::Up);
}

TEST_F(HandHintTest, AHintForTheStartDirectionIsDoneOnItsFirstFrame) {
  startLevel(Direction::Down);
  fw::Ref<fw::GameObject> go(&hint("Hint", Direction::Down)->gameObject());
  frames(1);
  EXPECT_FALSE(go);
  // Runs past the half-second delay: a delayed step left behind would set expectDirection to Down
  // and refuse other turns.
  frames(40);
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
}

TEST_F(HandHintTest, TheHandSweepsAndTheTrailGrowsBehindIt) {
  startLevel();
  HandTutor* h = hint("Hint", Direction::Right);
  // Shift is how far the hand travels and MaxScale how long the trail gets; with both at 4, one
  // fraction p gives both.
  h->Shift = {4, 0};
  h->MaxScale = 4;
  const fw::Vec3 s = h->Hand->transform().position();
  const fw::Vec3 trail = h->Trace->transform().position();
  frames(30);  // the half-second delay, then motion starts
  frames(1);
  frames(30);  // half a sweep
  // p is the part of the sweep done, taken from the hand's real position, so the trail is checked
  // against the hand and not against a clock.
  const float p = (h->Hand->transform().position().x - s.x) / 4;
  // One frame is about 0.017 of the one-second sweep, so 0.05 leaves room for nearly three frames.
  EXPECT_NEAR(p, 0.5f, 0.05f);
  EXPECT_NEAR(h->Trace->transform().localScale().x, 4 * p, 1e-4);
  // The trail also moves by half its growth: at p = 0.5 its scale is 2 and its middle lies 1 to
  // the right, which keeps its tail where it began.
  EXPECT_NEAR(h->Trace->transform().position().x, trail.x + 4 * p * 0.5f, 1e-4);
  EXPECT_NEAR(h->Hand->transform().position().y, s.y, 1e-4);
  // 30 + 32 frames exceed the 60 of a sweep, so the hand is back in the first quarter of its path.
  frames(32);  // past the end: starts over
  EXPECT_LT(h->Hand->transform().position().x - s.x, 1.0f);
}

TEST_F(HandHintTest, TheHintStandsStillAtTimeScaleZeroAndHidesWithTheMenu) {
  startLevel();
  HandTutor* h = hint("Hint", Direction::Right);
  fw::Time::setTimeScale(0);
  // Sixty frames would be twice the delay, but at time scale 0 none of it counts.
  frames(60);
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
  fw::Time::setTimeScale(1);
  lm->failMenu->setActive(true);
  frames(1);
  EXPECT_FALSE(h->Hand->activeSelf());
  EXPECT_FALSE(h->Trace->activeSelf());
  lm->failMenu->setActive(false);
  frames(1);
  EXPECT_TRUE(h->Hand->activeSelf());
}

TEST_F(HandHintTest, ADoneHintStartsTheNextOneOfTheChain) {
  startLevel();
  HandTutor* second = hint("Second", Direction::Up, false);
  HandTutor* first = hint("First", Direction::Right);
  // When the first hint is done it sends this message to this object, and run() on the second then
  // sets Active.
  first->OnCompleteObj.reset(&second->gameObject());
  first->OnCompleteMess = "run";
  frames(40);
  EXPECT_EQ(lm->expectDirection, Direction::Right);
  EXPECT_FALSE(second->Hand->activeSelf());
  lm->changeGravity(Direction::Right);
  frames(1);
  EXPECT_TRUE(second->Active);
  // The second hint's own half second starts with the message, so no direction is asked for yet;
  // 31 frames later it is Up.
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
  frames(31);
  EXPECT_EQ(lm->expectDirection, Direction::Up);
  EXPECT_TRUE(second->Hand->activeSelf());
  lm->changeGravity(Direction::Left);
  EXPECT_EQ(lm->gravityDirection, Direction::Right);
  lm->changeGravity(Direction::Up);
  frames(1);
  EXPECT_EQ(lm->expectDirection, Direction::Zero);
}

// Two hints for Right end on the same turn: one has an inactive receiver, the other a message but
// no receiver, and both must still remove themselves.
TEST_F(HandHintTest, AMissingOrInactiveReceiverIsSkipped) {
  startLevel();
  HandTutor* waiting = hint("Waiting", Direction::Up, false);
  waiting->gameObject().setActive(false);
  HandTutor* first = hint("First", Direction::Right);
  first->OnCompleteObj.reset(&waiting->gameObject());
  first->OnCompleteMess = "run";
  HandTutor* orphan = hint("Orphan", Direction::Right);
  orphan->OnCompleteMess = "run";
  frames(40);
  lm->changeGravity(Direction::Right);
  frames(1);
  EXPECT_FALSE(waiting->Active);
  // The waiting hint still exists, but it is inactive and so isn't counted.
  EXPECT_EQ(fw::Engine::instance().scene()->findObjectsOfType<HandTutor>().size(), 0u);
}

// ---- pointer arrows -------------------------------------------------------------------------

TEST_F(HandHintTest, ArrowsShowOnRequestAndGoWhenTheHeroDies) {
  startLevel();
  fw::Scene& s = *fw::Engine::instance().scene();
  fw::Ref<fw::GameObject> a(s.instantiate(fw::Resources::loadTemplate("tutorial/Arrow"), fw::Vec3(0, 0, 0), 0));
  fw::Ref<fw::GameObject> b(s.instantiate(fw::Resources::loadTemplate("tutorial/Arrow"), fw::Vec3(2, 0, 0), 0));
  // Only this child is hidden and shown; the arrow object itself stays active, so it can take
  // messages and notice the hero's death.
  fw::GameObject* picture = &a->transform().child(0)->gameObject();
  EXPECT_FALSE(picture->activeSelf());
  EXPECT_EQ(a->sendMessage("run"), 1);
  EXPECT_TRUE(picture->activeSelf());
  a->sendMessage("hide");
  EXPECT_FALSE(picture->activeSelf());
  frames(5);
  EXPECT_TRUE(a && b);
  // Both arrows must go, though one has been hidden again and the other was not shown.
  lm->ballDamage();
  frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(TutorialTest, AnArrowWithoutALevelStays) {
  fw::Scene& s = newScene();
  fw::Ref<fw::GameObject> a(s.instantiate(fw::Resources::loadTemplate("tutorial/Arrow"), fw::Vec3(0, 0, 0), 0));
  // With no level there is no hero to lose, and a missing one must not be taken for a dead one.
  frames(3);
  EXPECT_TRUE(a);
}

}  // namespace
