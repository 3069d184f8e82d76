// Headless and scripted: the hero is dropped on a flat floor and gravity is turned four times;
// after each turn it must stand upright again.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "hero/hero_fixture.h"

using namespace herotest;
using S = PlayerDoll::StayState;

namespace {

struct Turn {
  Direction side;
  const char* name;
};

constexpr int kWindow = 60;  // one second
constexpr int kLimit = 8 * 60;

}  // namespace

class RightingTest : public HeroTest, public ::testing::WithParamInterface<PlayerType> {};

// Upright: for a whole second the lean stays below 5 degrees and the posture is Stay for at
// least four fifths of it (the controller leaves leans under 3 degrees alone, so a hero pressed
// against a wall may hover around 3).
TEST_P(RightingTest, StandsUpAfterEveryGravityTurn) {
  room(GetParam(), roomAt({0, 0}, 7, 5));
  ASSERT_NE(doll(), nullptr);
  PlayerDoll& d = *doll();
  const Turn turns[] = {{Direction::Down, "drop"}, {Direction::Right, "right"}, {Direction::Up, "up"},
                        {Direction::Left, "left"}, {Direction::Down, "down"}};
  std::string report;
  for (const Turn& t : turns) {
    lm()->changeGravity(t.side);
    int near = 0, stay = 0, f = 0;
    float worst = 0;
    for (; f < kLimit && !(near >= kWindow && stay >= kWindow * 4 / 5); ++f) {
      frames(1);
      float g = 0;
      bool isStay = d.stayState(g) == S::Stay;
      if (g < 5) {
        ++near;
        stay += isStay;
      } else {
        near = stay = 0;
      }
      worst = std::max(worst, g);
    }
    float g = 0;
    S st = d.stayState(g);
    EXPECT_TRUE(near >= kWindow && stay >= kWindow * 4 / 5)
        << "after " << t.name << ": posture " << fw::enumName(st) << ", lean " << g;
    EXPECT_LT(g, 5) << t.name;
    report += std::string(t.name) + " " + std::to_string(float(f - kWindow) / 60).substr(0, 4) + "s  ";
  }
  std::printf("[ %s ] upright after: %s\n", fw::enumName(GetParam()).c_str(), report.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryCharacter, RightingTest,
                         ::testing::Values(PlayerType::Man, PlayerType::Girl, PlayerType::Fat, PlayerType::Captain),
                         [](const auto& info) { return fw::enumName(info.param); });
