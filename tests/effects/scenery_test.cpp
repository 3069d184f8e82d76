/*
 * Checks small scene decorations by building a few objects by hand, adding the component and
 * reading back active flags or rotation. A component added to a running scene wakes at once, so
 * its effect shows right after addComponent. The planet test alone defers waking, because its
 * component needs a field set beforehand.
 */
#include "effects/scenery.h"

#include "test_support.h"

namespace {

using fallwise::GradBack;

class SceneryTest : public fwtest::EngineTest {};

TEST_F(SceneryTest, GradBackHidesItsChildrenUntilShown) {
  auto& s = newScene();
  auto* root = s.createObject("Grad");
  auto* a = s.createObject("A", &root->transform());
  auto* b = s.createObject("B", &root->transform());
  auto* gb = root->addComponent<GradBack>();
  EXPECT_EQ(GradBack::of(s), gb);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  gb->show();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  // The lookup must not go on returning a destroyed object; a frame is run so that the destruction
  // is carried through.
  s.destroy(root);
  frames(1);
  EXPECT_EQ(GradBack::of(s), nullptr);
  EXPECT_EQ(GradBack::of(newScene()), nullptr);  // each scene has its own
}

TEST_F(SceneryTest, GradBackWithoutChildrenShowsNothing) {
  auto& s = newScene();
  auto* gb = s.createObject("Grad")->addComponent<GradBack>();
  gb->show();
  EXPECT_EQ(gb->transform().childCount(), 0);
}

TEST_F(SceneryTest, SpaceBgPicksThePlanetVariant) {
  struct Case {
    // The value is the index of the child to show: 2 shows V2 alone, and 7, which matches no
    // child, hides all three.
    int earthNear;
    bool expected[3];
  } cases[] = {{0, {true, false, false}}, {2, {false, false, true}}, {1, {false, true, false}}, {7, {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earthNear);
    auto& s = newScene();
    auto* bg = s.createObject("Bg");
    auto* earth = s.createObject("Earth", &bg->transform());
    fw::GameObject* v[3];
    for (int i = 0; i < 3; ++i) {
      v[i] = s.createObject("V" + std::to_string(i), &earth->transform());
      // V0 starts shown, so the cases for 1, 2 and 7 also prove that it gets switched off.
      v[i]->setActive(i == 0);
    }
    // Fields are set before awake, as the scene loader does.
    s.setDeferAwake(true);
    auto* sb = bg->addComponent<fallwise::SpaceBg>();
    sb->earthNear = c.earthNear;
    s.setDeferAwake(false);
    s.wake(*bg);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i]->activeSelf(), c.expected[i]) << i;
    EXPECT_EQ(bg->getComponent<fallwise::SpaceBg>(), nullptr);  // removes itself
  }
}

TEST_F(SceneryTest, RotateSpinsTwoDegreesPerFrame) {
  auto& s = newScene();
  auto* go = s.createObject("Spinner");
  go->transform().setLocalRotation(10);
  go->addComponent<fallwise::rotate>();
  EXPECT_NEAR(go->transform().localRotation(), 12, 1e-3);  // the first step at once
  frames(2);
  float r0 = go->transform().localRotation();
  frames(3);
  EXPECT_NEAR(go->transform().localRotation(), r0 + 6, 1e-3);
  fw::Time::setTimeScale(0);
  frames(2);
  // Five frames of 2 degrees since r0 was read: three at normal speed and two with game time
  // stopped.
  EXPECT_NEAR(go->transform().localRotation(), r0 + 10, 1e-3);  // per frame, not per game second
}

TEST_F(SceneryTest, ConstructAlligRemovesItself) {
  auto& s = newScene();
  auto* go = s.createObject("Aid");
  go->addComponent<fallwise::ConstructAllig>();
  EXPECT_EQ(go->getComponent<fallwise::ConstructAllig>(), nullptr);
}

}  // namespace
