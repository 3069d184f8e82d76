// The fall's feedback is for the eyes and ears only: a hit's strength picks the response, the
// shaken camera is back in place before anything reads it, and the game's random numbers are
// left alone (so replays stay the same).
#include "core/fall_feedback.h"
#include "platform/render/camera.h"
#include "platform/time/random.h"
#include "test_support.h"

namespace {

using fallwise::FallFeedback;

class FallFeedbackTest : public fwtest::EngineTest {
 protected:
  FallFeedback* setUpScene() {
    auto& s = newScene();
    cam_ = s.createObject("Main Camera");
    cam_->transform().setPosition({1, 2, -10});
    cam_->addComponent<fw::Camera>()->orthographicSize = 5;
    return s.createObject("LevelManager")->addComponent<FallFeedback>();
  }
  fw::GameObject* cam_ = nullptr;
};

TEST_F(FallFeedbackTest, StrengthPicksTheResponse) {
  struct Case {
    float speed;
    bool shakes, sparks;
  } cases[] = {{1, false, false}, {5, false, false}, {8.9f, false, false}, {9, true, true}, {30, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    FallFeedback* f = setUpScene();
    frames(1);
    f->hit(c.speed, {0, 0});
    f->hit(c.speed * 0.5f, {3, 3});  // the strongest hit of the frame counts
    EXPECT_FLOAT_EQ(f->pendingSpeed(), c.speed);
    frames(1);
    EXPECT_EQ(f->shakeOffset() != fw::Vec2{}, c.shakes);
    EXPECT_EQ(f->sparkCount() > 0, c.sparks);
    frames(60);  // all of it dies away
    EXPECT_EQ(f->shakeOffset(), fw::Vec2{});
    EXPECT_EQ(f->sparkCount(), 0);
  }
}

TEST_F(FallFeedbackTest, ShakeIsDrawnOnlyAndLeavesTheRandomNumbersAlone) {
  FallFeedback* f = setUpScene();
  frames(1);
  fw::Random::seed(7);
  int shaken = 0;
  for (int i = 0; i < 20; ++i) {
    f->hit(40, {0, 0});
    frames(1);
    shaken += f->shakeOffset() != fw::Vec2{};
    // Every frame ends with the camera where the game put it.
    EXPECT_EQ(cam_->transform().position(), fw::Vec3(1, 2, -10)) << i;
  }
  EXPECT_GT(shaken, 15);
  float next = fw::Random::value();
  fw::Random::seed(7);
  EXPECT_EQ(next, fw::Random::value());
}

}  // namespace
