/*
 * Checks how a button turns the height of its head into delayed reports, and how a door answers by
 * moving its progress between 1 (closed) and 0 (opened). ButtonDoorTest sets the head by hand in a
 * weightless level and reads the shared trace to see which targets were messaged. ButtonInRoomTest
 * lets a box or the real hero press the head by weight, with the door wired to the button's two
 * messages. The last test follows a blinker whose glow is switched by animation events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hero/hero_fixture.h"
#include "hero_level.h"
#include "object_fixture.h"
#include "objects/button.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/test_components.h"

using namespace fallwise;
using namespace fallwise::leveltest;
using State = Door::State;

namespace {

class ButtonDoorTest : public HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    reload();
  }
  void reload() {
    // The trace is shared by all levels, so pings left from an earlier case would be counted in
    // the next one.
    fwtest::trace().clear();
    loadLevel(fixtureObjects("button_door"), {0, 6}, {0, 0});
    button = find("Button")->getComponent<ButtonObject>();
    door = find("Door")->getComponent<Door>();
  }
  // Holds the head at local height y for n frames.
  void hold(float y, int n) {
    find("Button/Head")->transform().setLocalPosition({0, y, 0});
    frames(n);
  }
  std::vector<std::string> pings() const {
    std::vector<std::string> out;
    // The length test comes first because size() - 5 would wrap round on a shorter entry and make
    // substr throw. It also drops an entry with no name before ".ping".
    for (auto& t : fwtest::trace())
      if (t.size() > 5 && t.substr(t.size() - 5) == ".ping") out.push_back(t);
    return out;
  }
  float segmentY(int i) const {
    // Ordered from top to bottom, so that index i also fits Door::closedPos and Door::openedPos.
    fw::GameObject* items[4] = {door->top.get(), door->topMid.get(), door->botMid.get(), door->bot.get()};
    return items[i]->transform().localPosition().y;
  }
  ButtonObject* button = nullptr;
  Door* door = nullptr;
};

using Pings = std::vector<std::string>;

}  // namespace

TEST_F(ButtonDoorTest, TheHeadMustStayDownOrUpForATenthOfASecondToReport) {
  // Down: b (a has no down message, the third entry has no target); up: a then b, in list order.
  struct Step {
    float y;
    int frames;
  };
  // Steps run one after another on one level. In the bounce case 12 frames down (0.2 s) give
  // b.ping, the 3 frames up (0.05 s) are too short to count, and the second press therefore
  // reports nothing new.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Pings want;
    bool reallyDown;
  } cases[] = {
      {"just above the line", {{-0.18f, 30}}, {}, false},
      {"exactly on the line", {{-0.19f, 30}}, {"b.ping"}, true},
      {"a 0.05 s touch", {{-0.25f, 3}, {0, 30}}, {}, false},
      {"0.2 s down, then up", {{-0.25f, 12}, {0, 30}}, {"b.ping", "a.ping", "b.ping"}, false},
      {"down, a 0.05 s bounce, down", {{-0.25f, 12}, {0, 3}, {-0.25f, 30}}, {"b.ping"}, true},
      {"down for long: one report", {{-0.25f, 120}}, {"b.ping"}, true},
  };
  for (const Case& c : cases) {
    reload();
    for (const Step& s : c.steps) hold(s.y, s.frames);
    EXPECT_EQ(pings(), c.want) << c.what;
    EXPECT_EQ(button->realState, c.reallyDown) << c.what;
  }
}

TEST_F(ButtonDoorTest, TheReportGoesOutATenthOfASecondAfterTheChange) {
  hold(-0.25f, 6);  // 0.1 s after the frame that saw it down
  EXPECT_TRUE(pings().empty());
  // The first frame notices the change and 0.1 s is six frames more, so the report falls on the
  // seventh.
  frames(1);
  EXPECT_EQ(pings(), Pings{"b.ping"});
  EXPECT_EQ(door->state, State::Openening);
}

TEST_F(ButtonDoorTest, ADoorStrokeTakesItsTimeAndReversesFromWhereItIs) {
  ASSERT_EQ(door->state, State::Closed);
  EXPECT_FLOAT_EQ(door->progress, 1);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(segmentY(i), Door::closedPos[i]);
  door->open();
  // A full stroke of 2 s is 120 frames. At 119 the door is still on its way, and two more frames
  // pass the end with one to spare for rounding.
  frames(119);  // changeStateTime 2
  EXPECT_EQ(door->state, State::Openening);
  frames(2);
  EXPECT_EQ(door->state, State::Opened);
  EXPECT_FLOAT_EQ(door->progress, 0);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(segmentY(i), Door::openedPos[i]);
  EXPECT_FLOAT_EQ(door->top->transform().localScale().x, 0);
  EXPECT_FLOAT_EQ(door->topCollider->transform().localScale().y, 0);
  // With its height at zero the collider has no shape left, so nothing blocks the open doorway.
  EXPECT_FALSE(door->topCollider->getComponent<fw::BoxCollider>()->isBuilt());

  door->close();
  frames(60);  // half-way
  EXPECT_EQ(door->state, State::Closing);
  EXPECT_NEAR(door->progress, 0.5f, 1e-4f);
  // Segments move in a straight line between their two positions, so at progress 0.5 each is
  // exactly midway.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(segmentY(i), Door::openedPos[i] + (Door::closedPos[i] - Door::openedPos[i]) * 0.5f, 1e-4f) << i;
  EXPECT_NEAR(door->topMid->transform().localScale().x, 0.5f, 1e-4f);
  EXPECT_NEAR(door->bottomCollider->transform().localScale().y, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(door->bottomCollider->transform().localScale().x, 1);

  door->open();  // back from 0.5: open again one second later
  // Half a stroke is 60 frames: 58 are too few and 61 are enough. A door that began again from
  // fully closed would need 120 and still be opening at the last check.
  frames(58);
  EXPECT_EQ(door->state, State::Openening);
  frames(3);
  EXPECT_EQ(door->state, State::Opened);

  door->close();
  frames(121);
  EXPECT_EQ(door->state, State::Closed);
  EXPECT_FLOAT_EQ(door->bot->transform().localScale().x, 1);
  EXPECT_TRUE(door->topCollider->getComponent<fw::BoxCollider>()->isBuilt());
}

TEST_F(ButtonDoorTest, TheSceneSetsTheStateADoorStartsIn) {
  // One frame is 1/60 s of a 2 s stroke, so progress changes by 0.5 / 60, about 0.0083. A door
  // that starts as Openening therefore stands near 0.9917 after it, and one that starts as Closing
  // near 0.0083.
  struct Case {
    const char* state;
    State now;
    float progressAfterAFrame;  // -1: not moving
  } cases[] = {{"Closed", State::Closed, 1}, {"Opened", State::Opened, 0},
               {"Openening", State::Openening, 1 - 0.5f / 60}, {"Closing", State::Closing, 0.5f / 60}};
  for (const Case& c : cases) {
    std::string objs = fixtureObjects("button_door");
    // The state is written in just before this text, so the fixture has to contain it exactly. If
    // it did not, find would give npos and insert would throw.
    size_t at = objs.find("\"changeStateTime\": 2");
    objs.insert(at, std::string("\"state\": \"") + c.state + "\", ");
    loadLevel(objs, {0, 6}, {0, 0});
    Door* d = find("Door")->getComponent<Door>();
    frames(1);
    EXPECT_EQ(d->state, c.now) << c.state;
    EXPECT_NEAR(d->progress, c.progressAfterAFrame, 1e-4f) << c.state;
  }
}

// The real templates with the real hero: a box on the button opens the door, and so does the hero.
class ButtonInRoomTest : public herotest::HeroTest {
 protected:
  // Builds the room with the hero at the given point and a box hanging above the button. The
  // door's stroke is cut to 0.5 s so that a press, the button's delay and the whole stroke fit
  // into the waits of the tests.
  fw::Scene& level(fw::Vec2 hero) {
    herotest::RoomOptions o = herotest::roomAt(hero, 12, 6);
    o.extra = R"(,{"template": "objects/Button", "name": "Button", "position": [-3, -2.6],
                  "overrides": [{"path": ".", "type": "ButtonObject", "events": [
                    {"obj": {"ref": "Door"}, "messageDown": "open", "messageUp": "close"}]}]},
                 {"template": "objects/Door", "name": "Door", "position": [4, -1.8], "overrides": [
                   {"path": ".", "type": "Door", "changeStateTime": 0.5}]},
                 {"name": "Box", "position": [-3, 0], "components": [
                   {"type": "Rigidbody", "mass": 1}, {"type": "BoxCollider", "size": [0.8, 0.8]}, {"type": "GraviObject"}]})";
    fw::Scene& s = room(herotest::PlayerType::Man, o);
    door = s.find("Door")->getComponent<Door>();
    button = s.find("Button")->getComponent<ButtonObject>();
    return s;
  }
  Door* door = nullptr;
  ButtonObject* button = nullptr;
};

TEST_F(ButtonInRoomTest, ABoxOnTheButtonHoldsTheDoorOpenAndTakingItAwayShutsIt) {
  fw::Scene& s = level({3, -1});
  frames(30);
  EXPECT_EQ(door->state, State::Closed);
  seconds(1.5f);
  EXPECT_TRUE(button->realState);
  EXPECT_LE(s.find("Button/Head")->transform().localPosition().y, ButtonObject::bottomY);
  EXPECT_EQ(door->state, State::Opened);
  s.find("Box")->getComponent<fw::Rigidbody>()->moveTo({-5, 0}, 0);
  // Long enough for the head to rise, for the 0.1 s delay and for the 0.5 s stroke.
  seconds(1.5f);
  EXPECT_FALSE(button->realState);
  EXPECT_GT(s.find("Button/Head")->transform().localPosition().y, ButtonObject::bottomY);
  EXPECT_EQ(door->state, State::Closed);
}

TEST_F(ButtonInRoomTest, TheHeroLyingOnTheButtonPressesItToo) {
  fw::Scene& s = level({-3, -1});
  // Moved aside before any frame runs, so only the hero can press the button.
  s.find("Box")->getComponent<fw::Rigidbody>()->moveTo({-5, 0}, 0);
  seconds(2);
  EXPECT_TRUE(button->realState);
  EXPECT_NE(door->state, State::Closed);
}

TEST_F(ButtonInRoomTest, TheHeadComesBackUpWhenTheHeroIsThrownOffIt) {
  // The hero lands hard and off centre; the head must not wedge between the housing's rims.
  fw::Scene& s = level({-3, -1});
  s.find("Box")->getComponent<fw::Rigidbody>()->moveTo({-5, 0}, 0);
  seconds(2);
  ASSERT_TRUE(button->realState);
  lm()->phys->changeGravity(0, -1);  // up: the dummy falls to the ceiling
  seconds(2);
  EXPECT_GT(s.find("Button/Head")->transform().localPosition().y, ButtonObject::bottomY);
  EXPECT_FALSE(button->realState);
  // Asks only that the door has left Opened, so one still closing passes too.
  EXPECT_NE(door->state, State::Opened);
}

TEST_F(ButtonDoorTest, TheBlinkerLightsOnItsOnEventAndGoesDarkOnAnyOther) {
  fw::GameObject* b = fw::Engine::instance().scene()->instantiate(
      fw::Resources::loadTemplate("objects/Blinker"), {0, 0, 0}, 0);
  ASSERT_NE(b, nullptr);
  auto* blinker = b->getComponent<BlockBlinker>();
  ASSERT_TRUE(blinker->lighter);
  fw::GameObject* glow = blinker->lighter.get();
  // The blink: on at 0, off at 0.6, again on at 1.2 s.
  frames(1);
  EXPECT_TRUE(glow->activeSelf());
  // Frame counts stay just to either side of each switch: 35 frames are 0.583 s (lit), 37 are
  // 0.617 s (dark), 71 are 1.183 s (dark) and 73 are 1.217 s (lit).
  frames(34);
  EXPECT_TRUE(glow->activeSelf());
  frames(2);
  EXPECT_FALSE(glow->activeSelf());
  frames(34);
  EXPECT_FALSE(glow->activeSelf());
  frames(2);
  EXPECT_TRUE(glow->activeSelf());
  // Any other event name darkens it.
  auto* anim = b->getComponent<fw::SkeletonAnimation>();
  // The glow is lit at this point, so its going dark can be put down to the new event. The asset
  // must be replaced before setAnimation, as the clip "other" exists only in it.
  anim->skeleton = fw::TimelineAsset::fromText(
      R"({"clips": {"other": {"length": 1, "loop": false, "events": [{"time": 0.1, "name": "flash"}]}}})", "test");
  anim->setAnimation("other", false);
  // 0.2 s, which is past the event at 0.1 s.
  frames(12);
  EXPECT_FALSE(glow->activeSelf());
}
