#include <gtest/gtest.h>

#include "hero/player_doll.h"

using fallwise::PlayerDoll;
using S = PlayerDoll::StayState;

namespace {

struct Case {
  float torso;    // world rotation, degrees
  fw::Vec2 g;     // gravity
  bool flipped;
  S want;
  float angle;    // expected angleD
};

const fw::Vec2 kDown{0, -9.8f}, kUp{0, 9.8f}, kLeft{-9.8f, 0}, kRight{9.8f, 0}, kNone{0, 0};

}  // namespace

TEST(Posture, ThresholdsAndSidesForEveryGravity) {
  const Case cases[] = {
      // Gravity down: upright is 0 degrees.
      {0, kDown, false, S::Stay, 0},
      {2, kDown, false, S::Stay, 2},
      {2.9f, kDown, false, S::Stay, 2},  // truncated toward zero
      {3, kDown, false, S::LeanBack, 3},
      {357, kDown, false, S::LeanForward, 3},
      {30, kDown, false, S::LeanBack, 30},
      {30.9f, kDown, false, S::LeanBack, 30},
      {31, kDown, false, S::OnBack, 31},
      {330, kDown, false, S::LeanForward, 30},
      {329, kDown, false, S::OnBelly, 31},
      {100, kDown, false, S::OnBack, 100},
      {101, kDown, false, S::OnHead, 101},
      {260, kDown, false, S::OnBelly, 100},
      {259, kDown, false, S::OnHead, 101},
      {180, kDown, false, S::OnHead, 180},
      {-2, kDown, false, S::Stay, 2},
      {720 + 20, kDown, false, S::LeanBack, 20},
      // Mirrored: the sides swap names, the thresholds stay.
      {3, kDown, true, S::LeanForward, 3},
      {357, kDown, true, S::LeanBack, 3},
      {31, kDown, true, S::OnBelly, 31},
      {329, kDown, true, S::OnBack, 31},
      {2, kDown, true, S::Stay, 2},
      {200, kDown, true, S::OnHead, 160},
      // Other sides: upright is turned with the up side.
      {90, kRight, false, S::Stay, 0},
      {95, kRight, false, S::LeanBack, 5},
      {60, kRight, false, S::LeanForward, 30},
      {270, kLeft, false, S::Stay, 0},
      {250, kLeft, false, S::LeanForward, 20},
      {180, kUp, false, S::Stay, 0},
      {225, kUp, false, S::OnBack, 45},
      {0, kUp, false, S::OnHead, 180},
      // No gravity (radius mode): measured against +y.
      {0, kNone, false, S::Stay, 0},
      {45, kNone, false, S::OnBack, 45},
      {315, kNone, true, S::OnBack, 45},
  };
  for (const Case& c : cases) {
    float angle = -1;
    S got = PlayerDoll::classify(c.torso, c.g, c.flipped, angle);
    EXPECT_EQ(got, c.want) << "torso " << c.torso << " g (" << c.g.x << ", " << c.g.y << ") flipped " << c.flipped;
    EXPECT_FLOAT_EQ(angle, c.angle) << "torso " << c.torso;
  }
}

TEST(Posture, TinyGravityComponentsStillPickTheSide) {
  float angle = 0;
  // Gravity almost straight down with a slight sideways part: upright stays near 0.
  EXPECT_EQ(PlayerDoll::classify(0, {0.0001f, -9.8f}, false, angle), S::Stay);
  EXPECT_EQ(PlayerDoll::classify(90, {9.8f, 0.0001f}, false, angle), S::Stay);
}
