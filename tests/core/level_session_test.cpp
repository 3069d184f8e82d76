/*
 * Follows a level's session from before start-up to the level's end and checks what its
 * subscribers are told and when. The usual path is to build the level, subscribe through a
 * listener component, then wake it, so that events reach subscribers who were already waiting. An
 * event that has already happened is replayed to a late subscriber inside the subscribing call,
 * which is why several checks run with no frame in between. Other tests cover refused turns,
 * repeated endings, a subscriber that throws, and a second scene with a session of its own.
 */
#include "core/level_session.h"

#include <gtest/gtest.h>

#include "core/level_fixture.h"

using namespace coretest;
using fallwise::GravityDirection;
using fallwise::LevelSession;
using fallwise::LocalSettings;

namespace {

// A bare component that stands for any subscriber.
class Listener : public fw::Component {
  FW_COMPONENT(Listener)
};

}  // namespace

FW_REGISTER(Listener, fw::Component) {}

class LevelSessionTest : public LevelTest {
 protected:
  // The object behind the listener belongs to the current scene, so the pointer is good only while
  // that object lives. Repeated calls give separate listeners that may share a name.
  Listener* listener(const std::string& name = "Listener") {
    return fw::Engine::instance().scene()->createObject(name)->addComponent<Listener>();
  }
  // Looked up on each call instead of stored, because tests that build a level in a loop need the
  // session of the scene that is current now.
  LevelSession& session() { return LevelSession::of(*fw::Engine::instance().scene()); }
};

TEST_F(LevelSessionTest, StartedWaitsForStartUpThenCallsLateSubscribersAtOnce) {
  build();
  std::vector<std::string> seen;
  Listener* early = listener("Early");
  Listener* gone = listener("Gone");
  // Comparing addresses records whether the callback received the fixture's own manager, not just
  // that it ran.
  session().onStarted(early, [&](LevelManager& m) { seen.push_back(&m == lm ? "early" : "another manager"); });
  session().onStarted(gone, [&](LevelManager&) { seen.push_back("gone"); });
  // Destroyed before the event fires, so its subscription must lapse: "gone" may not show up after
  // wake().
  fw::Engine::instance().scene()->destroy(&gone->gameObject());
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(session().started());
  EXPECT_EQ(session().manager(), nullptr);

  wake();
  EXPECT_EQ(seen, (std::vector<std::string>{"early"}));
  EXPECT_TRUE(session().started());
  EXPECT_EQ(session().manager(), lm);
  EXPECT_EQ(session().physics(), pc);

  session().onStarted(listener(), [&](LevelManager&) { seen.push_back("late"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"early", "late"}));

  // Without its level manager the session hands out none, even to late subscribers.
  fw::Engine::instance().scene()->destroy(level);
  frames(1);
  EXPECT_EQ(session().manager(), nullptr);
  session().onStarted(listener(), [&](LevelManager&) { seen.push_back("after the manager"); });
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LevelSessionTest, HeroReadyNamesTheChosenHeroNeverThePlaceholder) {
  fallwise::localSettings().playerType = LocalSettings::PlayerType::Girl;
  LevelOptions o;
  o.withHero = true;
  build(o);
  std::vector<std::string> early;
  session().onHeroReady(listener(), [&](const LevelSession::Hero& h) { early.push_back(h.doll->persName); });
  wake();
  // One entry and no more: an event for the placeholder would have added a second name.
  ASSERT_EQ(early, (std::vector<std::string>{"Girl"}));
  EXPECT_EQ(session().hero().player.get(), lm->player.get());
  EXPECT_EQ(session().heroDoll(), lm->playerDoll.get());
  EXPECT_EQ(session().hero().events.get(), lm->playerEvents.get());
  EXPECT_TRUE(session().isHero(lm->player.get()));
  EXPECT_FALSE(session().isHero(level));

  fallwise::PlayerDoll* late = nullptr;
  session().onHeroReady(listener(), [&](const LevelSession::Hero& h) { late = h.doll.get(); });
  EXPECT_EQ(late, lm->playerDoll.get());
}

TEST_F(LevelSessionTest, GravityChangedFollowsAcceptedTurnsOnly) {
  level3();
  std::vector<GravityDirection> seen;
  session().onGravityChanged(listener(), [&](const GravityDirection& d) { seen.push_back(d); });
  EXPECT_EQ(seen, (std::vector<GravityDirection>{GravityDirection::Down}));  // the start side, at once
  // Of these four turns two are accepted, so with the replayed start side the list ends at three
  // entries.
  lm->changeGravity(Direction::Left);
  lm->changeGravity(Direction::Left);  // already current: refused
  lm->setExpectDirection(Direction::Right);
  lm->changeGravity(Direction::Up);  // not the expected side: refused
  lm->changeGravity(Direction::Right);
  EXPECT_EQ(seen, (std::vector<GravityDirection>{Direction::Down, Direction::Left, Direction::Right}));
  EXPECT_EQ(session().gravity(), GravityDirection::Right);
}

TEST_F(LevelSessionTest, OutcomeEventsFireOnceAndReachLateSubscribers) {
  struct Case {
    bool win;
    bool immortal;
    // Playing stands for a blow that an immortal hero survives, so neither event may fire.
    LevelSession::Outcome outcome;
  } cases[] = {{true, false, LevelSession::Outcome::Won},
               {false, false, LevelSession::Outcome::Failed},
               {false, true, LevelSession::Outcome::Playing}};
  for (auto& c : cases) {
    fallwise::localSettings().immortalCheat = c.immortal;
    level3();
    int wins = 0, fails = 0;
    session().onWin(listener(), [&] { ++wins; });
    session().onFail(listener(), [&] { ++fails; });
    // Reported twice, as the second report must neither count again nor alter the outcome.
    for (int i = 0; i < 2; ++i) c.win ? session().heroReachedExit() : session().heroKilled();
    bool ended = c.outcome != LevelSession::Outcome::Playing;
    EXPECT_EQ(wins, c.win && ended ? 1 : 0) << c.win << c.immortal;
    EXPECT_EQ(fails, !c.win && ended ? 1 : 0) << c.win << c.immortal;
    EXPECT_EQ(session().outcome(), c.outcome);
    // One counter serves both events: an ended level replays exactly one of them, so 1 is right
    // for Won and Failed and 0 for Playing.
    int late = 0;
    session().onWin(listener(), [&] { ++late; });
    session().onFail(listener(), [&] { ++late; });
    EXPECT_EQ(late, ended ? 1 : 0);
  }
}

TEST_F(LevelSessionTest, AThrowingSubscriberIsLoggedAndTheOthersStillRun) {
  build();
  std::vector<int> order;
  session().onStarted(listener(), [&](LevelManager&) { order.push_back(1); });
  session().onStarted(listener(), [&](LevelManager&) -> void { throw std::runtime_error("broken part"); });
  session().onStarted(listener(), [&](LevelManager&) { order.push_back(3); });
  wake();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(fw::Log::contains("level event started failed: broken part"));
}

TEST_F(LevelSessionTest, EachSceneHasItsOwnSession) {
  level3();
  EXPECT_TRUE(session().started());
  // A scene without a level manager never starts; nothing of the last level leaks into it.
  fw::Scene& menu = newScene("LevelMenu");
  bool called = false;
  // Asks for the menu's session by scene, because session() would follow whichever scene is
  // current.
  LevelSession::of(menu).onStarted(menu.createObject("X")->addComponent<Listener>(), [&](LevelManager&) { called = true; });
  frames(3);
  EXPECT_FALSE(called);
  EXPECT_FALSE(LevelSession::of(menu).started());
  EXPECT_EQ(LevelSession::of(menu).manager(), nullptr);
}
