/*
 * Checks that the indicator shows the marker on the side gravity pulls toward, both when gravity
 * changes and when the indicator wakes in a level already running.
 */
#include <gtest/gtest.h>

#include "core/level_fixture.h"

using namespace coretest;

class GroundIndicatorTest : public LevelTest {
 protected:
  // Names the active markers in a fixed order, joined by spaces, so a second lit marker would give
  // "top left" and fail the comparison.
  std::string visible() const {
    std::string out;
    const char* names[] = {"top", "bottom", "left", "right"};
    const fw::Ref<fw::GameObject>* m[] = {&indicator->top, &indicator->bottom, &indicator->left, &indicator->right};
    for (int i = 0; i < 4; ++i)
      if ((*m[i])->activeSelf()) out += (out.empty() ? "" : " ") + std::string(names[i]);
    return out;
  }
};

TEST_F(GroundIndicatorTest, ShowsOnlyTheGravitySide) {
  LevelOptions o;
  o.withIndicator = true;
  o.start = Direction::Left;
  level3(o);
  EXPECT_EQ(lm->groundIndicator.get(), indicator);
  EXPECT_EQ(visible(), "left");
  struct Case {
    Direction d;
    const char* shown;
  } cases[] = {{Direction::Up, "top"}, {Direction::Right, "right"}, {Direction::Down, "bottom"}, {Direction::Zero, ""}};
  for (auto& c : cases) {
    lm->changeGravity(c.d);
    EXPECT_EQ(visible(), c.shown) << fw::enumName(c.d);
  }
}

TEST_F(GroundIndicatorTest, ArrivingLateShowsTheCurrentSide) {
  fw::Scene& s = level3();
  lm->changeGravity(Direction::Up);
  // Waking waits until the four markers are in their slots; the indicator then has to read the
  // direction set earlier, as no change follows.
  s.setDeferAwake(true);
  fw::GameObject* gi = s.createObject("Indicator");
  indicator = gi->addComponent<fallwise::GroundIndicator>();
  fw::Ref<fw::GameObject>* slots[] = {&indicator->top, &indicator->bottom, &indicator->left, &indicator->right};
  for (auto* slot : slots) slot->reset(s.createObject("Marker", &gi->transform()));
  s.setDeferAwake(false);
  s.wake(*gi);
  EXPECT_EQ(lm->groundIndicator.get(), indicator);
  EXPECT_EQ(visible(), "top");
}
