/*
 * Checks when sparks are thrown, how they fade and when they vanish. Most tests load a small scene
 * with one SparkSpawner and either call spawn() or hand a made-up collision to a SparkGenCaller,
 * then step frames and read the sparkles list. The last test uses the whole hero instead, so its
 * sparks come from real contacts.
 */
#include <gtest/gtest.h>

#include "../objects/object_fixture.h"
#include "hero/hero_fixture.h"
#include "hero/spark_spawner.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"

using namespace herotest;
using fallwise::SparkGenCaller;
using fallwise::SparkSpawner;

namespace {

class SparkTest : public fwtest::EngineTest {
 protected:
  // Physics runs only through the hook added here, so it is registered before any frame is
  // stepped. The fixture text loses its first character so that the rest can directly follow the
  // opening bracket of the array.
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
    std::string objs = fallwise::leveltest::fixtureObjects("spark_floor").substr(1);
    fw::Engine::instance().setScene(
        fw::SceneLoader::loadText(R"({"version": 1, "objects": [)" + objs + "]}", "sparks", "Sparks"));
    spawner = fw::Engine::instance().scene()->find("Sparker")->getComponent<SparkSpawner>();
  }
  // Adding 0.5 rounds to the nearest byte: alpha 0.5 gives 127.5 + 0.5 = 128, within the tolerance
  // of 1 around an expected 127.
  int alphaOf(const SparkSpawner::Particle& p) const {
    return int(p.rend->material.color().a * 255 + 0.5f);
  }
  // A contact of `n` points with this relative velocity, as a body part feels it.
  void feed(fw::Vec2 relative, int n) {
    fw::Collision c;
    c.relativeVelocity = relative;
    for (int i = 0; i < n; ++i) c.contacts.push_back(fw::ContactPoint{{float(i), 2}, {0, 1}});
    // The caller exists only for this one call, so repeated feeds do not pile up components on the
    // spawner's object.
    auto* caller = spawner->gameObject().addComponent<SparkGenCaller>();
    caller->spawner.reset(spawner);
    caller->onCollisionStay(c);
    fw::destroy(caller);
  }
  SparkSpawner* spawner = nullptr;
};

}  // namespace

TEST_F(SparkTest, ASparkIsBornAtThePointInFrontOnItsOwnLayer) {
  spawner->spawn({1.5f, -2, 0});
  ASSERT_EQ(spawner->sparkles.size(), 1u);
  const SparkSpawner::Particle& p = spawner->sparkles[0];
  ASSERT_TRUE(p.obj);
  fw::Vec3 at = p.obj->transform().position();
  EXPECT_FLOAT_EQ(at.x, 1.5f);
  EXPECT_FLOAT_EQ(at.y, -2);
  EXPECT_FLOAT_EQ(at.z, -1);
  EXPECT_EQ(p.obj->layerName(), "DontShadowCast");
  EXPECT_FLOAT_EQ(p.lifeTime, spawner->maxLifeTime);
  EXPECT_GE(p.dalpha, 1);
  EXPECT_LE(p.dalpha, 3);
  EXPECT_TRUE(p.rend);
  auto* rb = p.obj->getComponent<fw::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 1);
  EXPECT_FLOAT_EQ(rb->gravityScale, 1);
}

TEST_F(SparkTest, OnlyContactsAtOrAboveTheSpeedThrowSparksOnePerPoint) {
  // The threshold is a length of 5 and is inclusive: (3, 4) measures exactly 5 and throws, (3,
  // 3.99) measures about 4.99 and does not.
  struct Case {
    const char* what;
    fw::Vec2 relative;
    int points;
    size_t sparks;
  } cases[] = {{"exactly the speed", {3, 4}, 2, 2},   {"just below", {3, 3.99f}, 2, 0},
               {"fast, one point", {0, -9}, 1, 1},    {"fast, four points", {7, 0}, 4, 4},
               {"resting", {0, 0}, 2, 0}};
  for (const Case& c : cases) {
    for (auto& p : spawner->sparkles) fw::destroy(p.obj.get());
    spawner->sparkles.clear();
    feed(c.relative, c.points);
    EXPECT_EQ(spawner->sparkles.size(), c.sparks) << c.what;
  }
}

TEST_F(SparkTest, SparksFadeAtTheirRateAndGoAtTheEndOfTheirLife) {
  // At 60 frames a second, 15 frames are 0.25 s: rate 2 leaves alpha 0.5 (127), rate 1 leaves 0.75
  // (191). With rate 2 the spark is invisible after 30 frames, yet its object stays until its 2 s
  // life ends around frame 120.
  struct Case {
    float fade;      // min = max: every spark's fade rate, and (max) its life
    int frame;       // after this many frames
    int alpha;       // alpha byte then
    bool alive;
  } cases[] = {{2, 15, 127, true}, {2, 30, 0, true}, {2, 90, 0, true}, {2, 119, 0, true}, {2, 121, 0, false},
               {1, 15, 191, true}, {1, 30, 127, true}, {1, 59, 4, true}, {1, 61, 0, false}};
  for (const Case& c : cases) {
    for (auto& p : spawner->sparkles) fw::destroy(p.obj.get());
    spawner->sparkles.clear();
    spawner->minLifeTime = spawner->maxLifeTime = c.fade;
    spawner->spawn({0, 0, 0});
    // The Ref turns false once the object is destroyed, so it can still be asked after the list
    // entry is gone.
    fw::Ref<fw::GameObject> spark = spawner->sparkles[0].obj;
    frames(c.frame);
    EXPECT_EQ(bool(spark), c.alive) << c.fade << " after " << c.frame;
    if (c.alive) {
      EXPECT_NEAR(alphaOf(spawner->sparkles[0]), c.alpha, 1) << c.fade << " after " << c.frame;
    } else {
      EXPECT_TRUE(spawner->sparkles.empty());
    }
  }
}

TEST_F(SparkTest, ExpiredSparksLeaveFromTheFrontInOrder) {
  spawner->minLifeTime = spawner->maxLifeTime = 0.5f;
  spawner->spawn({0, 0, 0});
  frames(10);
  spawner->spawn({1, 0, 0});
  fw::Ref<fw::GameObject> second = spawner->sparkles[1].obj;
  // A life of 0.5 s is 30 frames: the first spark is now 30 frames old and gone, the second only
  // 20 and still listed.
  frames(20);
  ASSERT_EQ(spawner->sparkles.size(), 1u);
  EXPECT_EQ(spawner->sparkles[0].obj.get(), second.get());
  frames(10);
  EXPECT_TRUE(spawner->sparkles.empty());
}

// The real hero: resting throws nothing; sliding fast along the floor throws sparks.
TEST_F(HeroTest, FastSlidesThrowSparksAndRestingDoesNot) {
  room(PlayerType::Man, roomAt({-2, -2}, 12, 6));
  seconds(3);
  auto* spawner = doll()->getComponent<SparkSpawner>();
  ASSERT_NE(spawner, nullptr);
  for (auto& p : doll()->bodyParts) ASSERT_TRUE(p->getComponent<SparkGenCaller>()->spawner);
  EXPECT_TRUE(spawner->sparkles.empty());
  // Every part gets the same velocity, so the body slides as a whole, at 9 against the threshold
  // of 5.
  for (auto& p : doll()->bodyParts) p->getComponent<fw::Rigidbody>()->setVelocity({9, 0});
  frames(10);
  EXPECT_FALSE(spawner->sparkles.empty());
}
