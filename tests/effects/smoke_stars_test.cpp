/*
 * Loads small JSON scenes with drifting smoke puffs or star fields and checks positions, sizes and
 * fading while frames are stepped. In both effects a manager holds the list of what is animated,
 * and the objects that feed it drop out: a puff loses its SmokeCloud component, and a spawner
 * leaves the scene once its polygon is filled. Either side may wake first, so both loaders can
 * place the manager before or after the rest. The tests then work on the manager's list, sometimes
 * setting its entries directly to reach a given moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/smoke.h"
#include "effects/stars.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "test_support.h"

using namespace fallwise;

namespace {

class SmokeTest : public fwtest::EngineTest {
 protected:
  // Each puff's text begins with a comma so that it can follow the manager; when the manager comes
  // last, substr(1) drops the first comma, which needs at least one puff. Puff i stands at x = 3i,
  // y = 1 with scale 2; even ones move LeftTop, odd ones RightBottom.
  fw::Scene& load(bool managerFirst, int puffs = 2) {
    std::string manager = R"({"name": "LM", "components": [{"type": "SmokeManager"}]})";
    std::string objs;
    for (int i = 0; i < puffs; ++i)
      objs += R"(,{"name": "Puff)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i * 3) +
              R"(, 1, 3], "scale": 2, "components": [{"type": "SpriteRenderer", "sprite": "sprites/walls/wall.svg"},
                 {"type": "SmokeCloud", "moveKind": ")" + (i % 2 ? "RightBottom" : "LeftTop") + R"("}]})";
    std::string all = managerFirst ? manager + objs : objs.substr(1) + "," + manager;
    fw::Engine::instance().setScene(
        fw::SceneLoader::loadText(R"({"version": 1, "objects": [)" + all + "]}", "test", "Smoke"));
    return *fw::Engine::instance().scene();
  }
};

TEST_F(SmokeTest, EveryPuffIsAnimatedOnceWhicheverWakesFirst) {
  for (bool first : {true, false}) {
    fw::Scene& s = load(first);
    SmokeManager* m = SmokeManager::of(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->movable.size(), 2u);
    for (auto& c : m->movable) {
      // The component is gone once the manager has taken the puff over, so nothing can register it
      // a second time.
      EXPECT_EQ(c.face->getComponent<SmokeCloud>(), nullptr);
      EXPECT_GE(c.speed, 0.4f);
      EXPECT_LE(c.speed, 0.7f);
    }
    // The sizes are 0.8 and 1.2 times the object's own scale of 2, giving 1.6 and 2.4; RightBottom
    // runs between them the other way.
    EXPECT_FLOAT_EQ(m->movable[0].startScale, 1.6f) << "LeftTop grows";
    EXPECT_FLOAT_EQ(m->movable[0].endScale, 2.4f);
    EXPECT_FLOAT_EQ(m->movable[1].startScale, 2.4f) << "RightBottom shrinks";
    EXPECT_FLOAT_EQ(m->movable[1].endScale, 1.6f);
    // One made later joins at once.
    fw::GameObject* late = s.createObject("Late");
    late->addComponent<fw::SpriteRenderer>();
    late->addComponent<SmokeCloud>();
    EXPECT_EQ(m->movable.size(), 3u);
  }
}

TEST_F(SmokeTest, APuffFollowsItsCurveAndFadesAtBothEnds) {
  fw::Scene& s = load(true, 1);
  // The path is a quadratic curve whose middle control point is the puff's own place, here (0, 1).
  // Halfway, x = 0.25 * -1 + 0.5 * 0 + 0.25 * 0.2 = -0.2 and y = 0.25 * 0.8 + 0.5 * 1 + 0.25 * 2 =
  // 1.2. Scale runs evenly from 1.6 to 2.4, so it is 2.0 there.
  SmokeManager::Cloud& c = SmokeManager::of(s)->movable[0];
  struct Case {
    float t;
    fw::Vec3 pos;
    float alpha, scale;
  } cases[] = {{0, {-1, 0.8f, 3}, 0, 1.6f}, {0.5f, {-0.2f, 1.2f, 3}, 1, 2.0f}, {1, {0.2f, 2, 3}, 0, 2.4f}};
  for (const Case& k : cases) {
    // Progress is set by hand and pose() called directly, so neither the random speed nor frame
    // time affects the result.
    c.progress = k.t;
    SmokeManager::pose(c);
    fw::Vec3 p = c.face->transform().localPosition();
    EXPECT_NEAR(p.x, k.pos.x, 1e-5f) << k.t;
    EXPECT_NEAR(p.y, k.pos.y, 1e-5f) << k.t;
    EXPECT_NEAR(c.mat->material.color().a, k.alpha, 1e-5f) << k.t;
    EXPECT_NEAR(c.face->transform().localScale().x, k.scale, 1e-5f) << k.t;
  }
}

TEST_F(SmokeTest, PuffsStayInTheirAreaWrapAroundAndFreezeOnStop) {
  fw::Scene& s = load(true, 2);
  SmokeManager* m = SmokeManager::of(s);
  bool wrapped = false;
  std::vector<float> last;
  // The starting progress is noted so that the first frame already has something to compare with.
  for (auto& c : m->movable) last.push_back(c.progress);
  for (int f = 0; f < 60 * 20; ++f) {
    frames(1);
    for (size_t i = 0; i < m->movable.size(); ++i) {
      auto& c = m->movable[i];
      ASSERT_GE(c.progress, 0.0f);
      ASSERT_LE(c.progress, 1.0f);
      // Progress otherwise only grows, so a smaller value than in the frame before means the puff
      // began its path again.
      if (c.progress < last[i]) wrapped = true;
      last[i] = c.progress;
      fw::Vec3 p = c.face->transform().localPosition();
      // The curve never leaves the box of its three control points.
      EXPECT_GE(p.x, c.midPos.x - 1 - 1e-4f);
      EXPECT_LE(p.x, c.midPos.x + 0.2f + 1e-4f);
      EXPECT_GE(p.y, c.midPos.y - 0.2f - 1e-4f);
      EXPECT_LE(p.y, c.midPos.y + 1 + 1e-4f);
    }
  }
  EXPECT_TRUE(wrapped);
  // Stopping must freeze a puff where it is, without a last step or fade, so position and alpha
  // are compared exactly after 30 more frames.
  m->stop = true;
  fw::Vec3 at = m->movable[0].face->transform().localPosition();
  float alpha = m->movable[0].mat->material.color().a;
  frames(30);
  EXPECT_EQ(m->movable[0].face->transform().localPosition(), at);
  EXPECT_EQ(m->movable[0].mat->material.color().a, alpha);
}

class StarTest : public fwtest::EngineTest {
 protected:
  // A right triangle filling half of its 4 x 2 box, at (1, -1).
  fw::Scene& load(float density, float blinkChance, bool managerFirst = true) {
    // Moved by the Area's position, the triangle has its corners at (1, -1), (5, -1) and (5, 1).
    std::string manager = R"({"name": "Field", "components": [{"type": "StarManager", "StarTemplate": "effects/Star",
        "stableMinTime": 1, "stableMaxTime": 2, "blinkChance": )" + std::to_string(blinkChance) + "}]}";
    std::string area = R"({"name": "Area", "position": [1, -1], "components": [
        {"type": "PolygonCollider", "isTrigger": true, "points": [[0, 0], [4, 0], [4, 2]]},
        {"type": "StarSpawner", "minScale": 0.1, "maxScale": 0.3, "starDensity": )" + std::to_string(density) + "}]}";
    std::string all = managerFirst ? manager + "," + area : area + "," + manager;
    fw::Engine::instance().setScene(
        fw::SceneLoader::loadText(R"({"version": 1, "objects": [)" + all + "]}", "test", "Stars"));
    return *fw::Engine::instance().scene();
  }
};

TEST_F(StarTest, StarsFillOnlyTheirPolygon) {
  for (bool first : {true, false}) {
    // The box measures 8 square units, so a density of 50 gives 400 tries and about 200 stars.
    // With independent tries the spread is about 10, which puts the bounds 160 and 240 four
    // spreads away.
    fw::Scene& s = load(50, 0, first);  // 400 tries over the box
    StarManager* m = StarManager::of(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(s.find("Area"), nullptr) << "the spawner goes once it is filled";
    size_t n = m->stars.size();
    EXPECT_GT(n, 160u) << "about half the tries land inside";
    EXPECT_LT(n, 240u);
    for (auto& st : m->stars) {
      fw::Vec3 p = st.star->transform().localPosition();
      // The slanted edge rises by 1 for every 2 across: at x = 3 a star may lie no higher than y =
      // 0.
      EXPECT_TRUE(p.x >= 1 && p.x <= 5 && p.y >= -1 && p.y <= -1 + (p.x - 1) / 2 + 1e-4f) << p.x << ", " << p.y;
      EXPECT_GE(st.maxSize, 0.1f);
      EXPECT_LE(st.maxSize, 0.3f);
      EXPECT_EQ(st.star->transform().parent(), &m->transform());
      EXPECT_EQ(st.star->layerName(), "Stars");
    }
  }
  EXPECT_TRUE(load(0.1f, 0).find("Field")->getComponent<StarManager>()->stars.empty()) << "0.8 tries: none";
}

TEST_F(StarTest, WithoutAChanceNoStarBlinks) {
  fw::Scene& s = load(5, 0);
  StarManager* m = StarManager::of(s);
  ASSERT_FALSE(m->stars.empty());
  // Five seconds are more than twice the longest stable time of 2 s, so a star that could blink
  // would have come due.
  frames(60 * 5);
  for (auto& st : m->stars) {
    EXPECT_FALSE(st.isBlink);
    EXPECT_FLOAT_EQ(st.star->transform().localScale().x, st.maxSize);
  }
}

TEST_F(StarTest, ABlinkShrinksForATenthOfASecondAndComesBackInOneFrame) {
  fw::Scene& s = load(5, 0.5f);
  StarManager* m = StarManager::of(s);
  ASSERT_FALSE(m->stars.empty());
  for (auto& st : m->stars) EXPECT_TRUE(st.isBlink) << "every star blinks";
  StarManager::Star& st = m->stars[0];
  // A wait shorter than one frame starts the blink right away instead of after 1 to 2 s.
  st.waitForBlink = 0.001f;
  std::vector<float> sizes;
  for (int f = 0; f < 12; ++f) {
    frames(1);
    // Sizes are kept as a share of the star's own full size, since each star has a random one.
    sizes.push_back(st.star->transform().localScale().x / st.maxSize);
  }
  // Shrinking from the frame it starts; 0.1 s is six frames of 1/60 s (seven when the sum of
  // frame times falls just short of it).
  EXPECT_NEAR(sizes[0], 1.0f, 1e-4f);
  // Finds the first sample that has shrunk to almost nothing, checking on the way that each is
  // smaller than the one before.
  size_t gone = 1;
  while (gone < sizes.size() && std::fabs(sizes[gone]) > 0.02f) {
    EXPECT_LT(sizes[gone], sizes[gone - 1]) << gone;
    ++gone;
  }
  EXPECT_TRUE(gone == 6 || gone == 7) << gone;
  size_t back = gone + 1;
  while (back < sizes.size() && sizes[back] < 0.5f) ++back;
  ASSERT_LT(back, sizes.size());
  // The frame that reaches 0.1 s still shrinks; the next one is whole.
  EXPECT_LE(back - gone, 2u);
  EXPECT_NEAR(sizes[back], 1.0f, 0.01f) << "whole again in one frame";
  // The frame before the return is still near zero, so the star does not grow back in steps.
  EXPECT_NEAR(sizes[back - 1], 0.0f, 0.02f);
  EXPECT_TRUE(st.isBlink);
  // And waits its own period again, counted from there.
  EXPECT_NEAR(st.waitForBlink, st.stableTime - float(sizes.size() - 1 - back) / 60, 1e-3f);
}

}  // namespace
