/*
 * Checks the level exit: two door leaves that slide apart when the hero is near, and a win when
 * its torso is inside. Tests load the exit at the origin with the hero 20 units off, so neither
 * happens until a test moves something. The exit finds the hero by looking at intervals, so tests
 * that need it call publishHero after load. Others drive open and close directly and follow the
 * leaves frame by frame.
 */
#include "objects/exit.h"

#include "hero_level.h"
#include "platform/render/renderer.h"

namespace fallwise {
namespace {

class ExitTest : public leveltest::HeroLevelTest {
 protected:
  // The exit template at the origin; `exitExtra` is added to its instance (overrides).
  void load(const std::string& exitExtra = "") {
    // The extra text goes inside the exit's own JSON object, before its closing brace, so it has
    // to start with a comma when it isn't empty.
    loadLevel(R"(, {"template": "objects/Exit", "name": "Exit", "position": [0, 0])" + exitExtra + "}",
              {20, 0}, {0, 0});
    exit = find("Exit")->getComponent<Exit>();
    ASSERT_TRUE(exit);
  }
  void publishHero() {
    HeroLevelTest::publishHero();
    // Eight frames are 0.133 s, enough for one look; checked at once, doll could still be null.
    frames(8);  // the exit looks for the hero every 0.1 s
    ASSERT_TRUE(exit->doll);
  }
  float leftX() { return exit->leftDoor->transform().localPosition().x; }
  float rightX() { return exit->rightDoor->transform().localPosition().x; }

  Exit* exit = nullptr;
};

TEST_F(ExitTest, RegistersItselfAsTheLevelTarget) {
  load();
  // No frame has run since loading, so the exit must have registered while the level was being set
  // up.
  EXPECT_EQ(manager().target.get(), &exit->gameObject());
}

TEST_F(ExitTest, DoorOpensCloserThanTwoUnitsOverAllThreeAxes) {
  load();
  publishHero();
  // The limit is strict and depth counts: (1.2, 0, 1.6) is exactly 2 away and stays shut, while
  // (1.2, 0, 1.59) is about 1.992 away and opens. Cases share one exit, so each starts from the
  // state the last one left.
  struct Case {
    fw::Vec3 hero;
    bool open;
  } cases[] = {
      {{1.99f, 0, 0}, true},  {{2, 0, 0}, false},     {{0, -1.99f, 0}, true},
      {{1.2f, 0, 1.6f}, false}, {{1.2f, 0, 1.59f}, true}, {{0, 0, 0}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hero.x << " " << c.hero.y << " " << c.hero.z);
    place("Hero", c.hero);
    frames(10);  // a stroke takes about six frames
    EXPECT_EQ(exit->opened, c.open);
    EXPECT_FLOAT_EQ(leftX(), c.open ? exit->openL : exit->closeL);
    EXPECT_FLOAT_EQ(rightX(), c.open ? exit->openR : exit->closeR);
  }
}

TEST_F(ExitTest, LeavesCloseWherePlacedAndSlideOnlyAlongX) {
  load(R"(, "overrides": [{"path": "LeftDoor", "position": [-0.5, 0.3, 0.1]}])");
  // The closed place is taken from where the level puts the leaf, not from a constant.
  EXPECT_FLOAT_EQ(exit->closeL, -0.5f);
  EXPECT_FLOAT_EQ(exit->yL, 0.3f);
  EXPECT_FLOAT_EQ(exit->zL, 0.1f);
  exit->open();
  frames(10);
  EXPECT_FLOAT_EQ(leftX(), exit->openL);
  exit->close();
  frames(10);
  auto p = exit->leftDoor->transform().localPosition();
  EXPECT_FLOAT_EQ(p.x, -0.5f);
  EXPECT_FLOAT_EQ(p.y, 0.3f);
  EXPECT_FLOAT_EQ(p.z, 0.1f);
}

TEST_F(ExitTest, ReversalStartsFromWhereTheLeavesAre) {
  load();
  exit->open();
  // Two frames of a stroke of about six leave the leaf between its ends.
  frames(2);
  float mid = leftX();
  EXPECT_LT(mid, exit->closeL);
  EXPECT_GT(mid, exit->openL);
  exit->open();  // already opening: no restart
  exit->close();
  frames(1);
  // One frame after turning back the leaf is a little right of mid. A stroke restarted from the
  // open end would still be left of it, and a jump would already be at closeL.
  EXPECT_GT(leftX(), mid);
  EXPECT_LT(leftX(), exit->closeL);
  frames(10);
  EXPECT_FLOAT_EQ(leftX(), exit->closeL);
  EXPECT_FALSE(exit->opened);
}

// Every frame of the stroke, each leaf stays within the frame's outline; open, both leave the
// opening (the light behind them) clear.
TEST_F(ExitTest, LeavesStayInsideTheFrameAndClearTheOpening) {
  load();
  // Worked out anew at each call, because a leaf's scale can change during the stroke.
  auto halfWidth = [this](const char* path) {
    fw::GameObject* o = find(std::string("Exit/") + path);
    return 0.5f * o->getComponent<fw::SpriteRenderer>()->drawSize().x * o->transform().localScale().x;
  };
  const float frame = halfWidth("Frame"), opening = halfWidth("Light");
  auto check = [&](bool open) {
    float l = leftX(), r = rightX(), wl = halfWidth("LeftDoor"), wr = halfWidth("RightDoor");
    EXPECT_GE(l - wl, -frame);
    EXPECT_LE(r + wr, frame);
    if (open) {
      EXPECT_LE(l + wl, -opening);
      EXPECT_GE(r - wr, opening);
    }
  };
  // Opening has to come first, since the closing stroke starts from open leaves.
  for (bool toOpen : {true, false}) {
    SCOPED_TRACE(toOpen ? "opening" : "closing");
    toOpen ? exit->open() : exit->close();
    for (int i = 0; i < 10; ++i) {
      frames(1);
      check(false);
    }
    if (toOpen) check(true);
  }
  EXPECT_FLOAT_EQ(halfWidth("LeftDoor"), 0.345f);  // closed again at full width
}

TEST_F(ExitTest, OnlyTheTorsoWins) {
  load();
  publishHero();
  place("Hero/Hand", {0, 0, 0});
  frames(10);
  EXPECT_FALSE(manager().finishCalled);
  place("Hero/Torso", {0, 0.2f, 0});
  frames(2);
  EXPECT_TRUE(manager().finishCalled);
}

TEST_F(ExitTest, TorsoAlreadyInsideWinsOnceTheHeroIsKnown) {
  load();
  // The torso enters while the exit knows no hero. It doesn't enter again later, so the win must
  // also come for a body that is already inside.
  place("Hero/Torso", {0, 0, 0});
  frames(5);
  EXPECT_FALSE(manager().finishCalled);
  publishHero();
  frames(2);
  EXPECT_TRUE(manager().finishCalled);
}

TEST_F(ExitTest, OtherBodiesDoNotWin) {
  load();
  publishHero();
  fw::Scene& s = *fw::Engine::instance().scene();
  fw::GameObject* box = s.createObject("Box");
  box->addComponent<fw::Rigidbody>();
  box->addComponent<fw::BoxCollider>();
  frames(10);
  EXPECT_FALSE(manager().finishCalled);
}

}  // namespace
}  // namespace fallwise
