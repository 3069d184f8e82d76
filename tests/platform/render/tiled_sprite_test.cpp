/*
 * Checks how many tiles a TiledSprite of size 1 x 1 lays along its longer side at a given scale
 * and tile aspect.
 */
#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "test_support.h"

namespace {

class TiledSpriteTest : public fwtest::EngineTest {};

TEST_F(TiledSpriteTest, TilesFollowTheLongerSideAndKeepTheArtsShape) {
  struct Case {
    fw::Vec3 scale;
    float aspect;
    // The longer side over the shorter, over the aspect, rounded and at least 1: 5.7 / 0.6 / 2 =
    // 4.75 gives 5, and a zero side gives 1.
    int tiles;
  } cases[] = {
      {{1, 1, 1}, 1, 1},         {{17.4f, 0.6f, 1}, 1, 29}, {{16.8f, 0.6f, 1}, 2, 14}, {{0.6f, 5.7f, 1}, 2, 5},
      {{10, 2.7f, 1}, 1, 4},     {{1.2f, 1, 1}, 2, 1},      {{-6, 1, 1}, 2, 3},        {{3, 0, 1}, 1, 1},
  };
  fw::Scene& s = newScene();
  for (const Case& c : cases) {
    fw::GameObject* go = s.createObject("T");
    auto* t = go->addComponent<fw::TiledSprite>();
    t->size = {1, 1};
    t->tileAspect = c.aspect;
    go->transform().setLocalScale(c.scale);
    EXPECT_EQ(t->tileCount(), c.tiles) << c.scale.x << " x " << c.scale.y << ", aspect " << c.aspect;
  }
}

}  // namespace
