#include "core/screen_utils.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"

using fallwise::Utils;
using Aspect = fallwise::Utils::Aspect;

namespace {

TEST(ScreenUtils, AspectClasses) {
  struct Case {
    int w, h;
    Aspect expected;
    float factor;
  } cases[] = {
      {2048, 1536, Aspect::A4x3, 1.3f},
      {1024, 768, Aspect::A4x3, 1.3f},
      {1280, 800, Aspect::A16x10, 1.1169649f},
      {1920, 1200, Aspect::A16x10, 1.1169649f},
      {1920, 1080, Aspect::A16x9, 1.0f},
      {1280, 720, Aspect::A16x9, 1.0f},
      {2560, 1080, Aspect::A16x9, 1.0f},  // wider than any class: nearest is 16:9
      {720, 1280, Aspect::A4x3, 1.3f},    // portrait lands in 4:3
      {1000, 1000, Aspect::A4x3, 1.3f},
      {1466, 1000, Aspect::A4x3, 1.3f},   // 1.466: nearer 4:3 (0.133) than 16:10 (0.134)
      {1470, 1000, Aspect::A16x10, 1.1169649f},
      {1680, 1000, Aspect::A16x10, 1.1169649f},  // 1.68: nearer 16:10
      {1700, 1000, Aspect::A16x9, 1.0f},
      {100, 0, Aspect::A4x3, 1.3f},       // degenerate window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Aspect a = Utils::aspectOf(float(c.w), float(c.h));
    EXPECT_EQ(a, c.expected);
    EXPECT_FLOAT_EQ(Utils::viewFactor(a), c.factor);
    fw::Screen::setSize(c.w, c.h);
    EXPECT_EQ(Utils::is4x3(), c.expected == Aspect::A4x3);
  }
  fw::Screen::setSize(1280, 720);
}

TEST(ScreenUtils, LevelCameraFitsTheLevelAtEveryWindowShape) {
  // A level laid out for a camera of half-height S shows, on every window, at least the 4:3
  // view's width (2 x 1.3 S x 4/3) and the full height (2 S); the classes' own windows keep their
  // factors exactly.
  constexpr float S = 5;
  const float levelHalfWidth = 1.3f * S * 4 / 3;
  struct Case {
    int w, h;
    float factor;  // 0: only the fit is checked
  } cases[] = {
      {1280, 720, 1.0f},  {1024, 768, 1.3f}, {1280, 800, 1.1169649f}, {1280, 1024, 0},
      {1920, 1080, 1.0f}, {2560, 1080, 0},   {720, 1280, 0},         {640, 480, 1.3f},
      {1000, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    float f = Utils::fitFactor(float(c.w), float(c.h));
    if (c.factor > 0) {
      EXPECT_FLOAT_EQ(f, c.factor);
    }
    const float halfHeight = S * f, halfWidth = halfHeight * float(c.w) / float(c.h);
    EXPECT_GE(halfHeight, S);
    EXPECT_GE(halfWidth, levelHalfWidth * 0.9999f);
  }
  // Narrower than 4:3 the width is kept exactly: no more zoomed out than needed.
  for (auto [w, h] : {std::pair{1280, 1024}, {720, 1280}, {1000, 1000}})
    EXPECT_FLOAT_EQ(S * Utils::fitFactor(float(w), float(h)) * float(w) / float(h), levelHalfWidth);
}

TEST(ScreenUtils, DeviceClass) {
  EXPECT_FALSE(Utils::isDeviceStrong());
  EXPECT_TRUE(Utils::isDeviceVeryWeak());
}

TEST(ScreenUtils, SegmentCrossing) {
  struct Case {
    fw::Vec2 a, b, c, d;
    bool cross;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {{0, 0}, {1, 0}, {2, 1}, {2, -1}, false},   // would meet only if ab were longer
      {{0, 0}, {4, 0}, {2, 1}, {2, -1}, true},
      {{0, 0}, {4, 0}, {0, 1}, {4, 1}, false},    // parallel
      {{0, 0}, {4, 0}, {5, 0}, {6, 0}, false},    // collinear, apart: both on the "positive" side
      {{0, 0}, {4, 0}, {2, 0}, {2, 3}, false},    // touching at an end counts as the positive side
      {{0, 0}, {4, 0}, {2, 3}, {2, 0}, false},
      {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}, true},
      {{0, 0}, {1, 1}, {5, 0}, {5, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ") vs ("
                                    << c.c.x << "," << c.c.y << ")-(" << c.d.x << "," << c.d.y << ")");
    EXPECT_EQ(Utils::doesLinesCross(c.a, c.b, c.c, c.d), c.cross);
    EXPECT_EQ(Utils::doesLinesCross(c.c, c.d, c.a, c.b), c.cross);  // symmetric
  }
}

}  // namespace
