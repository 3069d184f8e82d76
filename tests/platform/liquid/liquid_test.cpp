/*
 * Checks the life of liquid particles: ageing, changes of state, deaths reported to their source,
 * and reuse through the scene's pool. Each test makes a scene, spawns particles through the
 * fixture's spawn(), runs frames and then compares particle state, pool counts and the deaths a
 * CountingSource has heard of. The fixture adds the physics step to the engine's frame, which the
 * tests of rising gas rely on. Frame counts follow from lifetimes at 60 frames a second.
 */
#include "platform/liquid/liquid.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "test_support.h"

using namespace fw;

namespace {

// Counts the deaths it hears of.
class CountingSource : public LiquidSource {
  FW_COMPONENT(CountingSource)
 public:
  int deaths = 0;
  void decCount() override { ++deaths; }
};

class Liquid : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::instance().addHook(Phase::Physics, [](Scene* s) { physicsFrame(s); });
  }
  Prefab particle() { return Resources::loadTemplate("LiquidPhysics/DynamicParticle"); }
  // Acts on the current physics world and ignores the scene passed in, so call it while that scene
  // is the current one.
  void gravityDown(Scene&) { PhysicsWorld::current().setGravity({0, -9.8f}); }
  // The pool may hand out a used particle, so life, state and source are set after it has been
  // taken. Without src the particle has no source to tell of its death.
  DynamicParticle* spawn(Scene& s, Vec3 at, ParticleState st, float life, LiquidSource* src = nullptr) {
    DynamicParticle* p = LiquidPool::of(s).spawn(particle(), at);
    p->particleLifeTime = life;
    p->SetState(st);
    p->generatorParent.reset(src);
    return p;
  }
};

}  // namespace

FW_REGISTER(CountingSource, fw::LiquidSource) {}

namespace {

TEST_F(Liquid, WaterDiesAtTheEndOfItsLifeAndReportsOnce) {
  Scene& s = newScene();
  auto* src = s.createObject("Src")->addComponent<CountingSource>();
  DynamicParticle* p = spawn(s, {0, 0, 0}, ParticleState::WATER, 0.5f, src);
  // A life of 0.5 s is 30 frames. The checks at 28 and 32 leave two frames of slack on either
  // side.
  frames(28);
  EXPECT_TRUE(p->isLive());
  EXPECT_TRUE(p->gameObject().activeSelf());
  frames(4);
  EXPECT_FALSE(p->isLive());
  EXPECT_FALSE(p->gameObject().activeSelf()) << "kept, inactive, for reuse";
  EXPECT_EQ(src->deaths, 1);
  // The particle is already dead, so neither a second kill nor the destruction of its object may
  // report again.
  p->kill();
  s.destroy(&p->gameObject());
  frames(1);
  EXPECT_EQ(src->deaths, 1);
  EXPECT_EQ(LiquidPool::of(s).liveCount(), 0);
}

TEST_F(Liquid, LavaCoolsIntoRisingGasThenDies) {
  Scene& s = newScene();
  gravityDown(s);
  auto* src = s.createObject("Src")->addComponent<CountingSource>();
  DynamicParticle* p = spawn(s, {0, 0, 0}, ParticleState::LAVA, 0.2f, src);
  // Lava's 0.2 s are 12 frames, so by the 13th it has turned to gas. That change is not a death
  // and the source hears nothing yet.
  frames(13);
  ASSERT_EQ(p->state(), ParticleState::GAS);
  EXPECT_EQ(src->deaths, 0);
  frames(30);
  EXPECT_GT(p->getComponent<Rigidbody>()->velocity().y, 0.1f) << "gas rises against gravity";
  frames(10);
  EXPECT_FALSE(p->isLive());
  EXPECT_EQ(src->deaths, 1);
}

TEST_F(Liquid, GasRisesWhicheverWayGravityPoints) {
  for (Vec2 g : {Vec2{0, -9.8f}, Vec2{9.8f, 0}}) {
    Scene& s = newScene();
    PhysicsWorld::current().setGravity(g);
    DynamicParticle* p = spawn(s, {0, 0, 0}, ParticleState::GAS, 5);
    frames(40);
    Vec2 moved = p->transform().position().xy();
    // A negative product means movement against gravity. With gravity {9.8, 0} the direction is
    // {1, 0}, so the particle must have moved more than 0.05 to the left.
    EXPECT_LT(Vec2::dot(moved, g.normalized()), -0.05f) << g.x << "," << g.y;
  }
}

TEST_F(Liquid, SinkSignalsEndOnlyTheNamedStatesAndLifeWaitsForASinkWhenAsked) {
  Scene& s = newScene();
  auto* src = s.createObject("Src")->addComponent<CountingSource>();
  DynamicParticle* water = spawn(s, {0, 0, 0}, ParticleState::WATER, 0.1f, src);
  water->needDestroyZone = true;
  // Five times the 0.1 s life, which is 6 frames.
  frames(30);
  EXPECT_TRUE(water->isLive()) << "ageing is off until a sink drains it";
  water->DestroyZoneSignal({ParticleState::GAS, ParticleState::LAVA});
  EXPECT_TRUE(water->isLive());
  // An empty list names no state and so ends nothing; it does not stand for all states.
  water->DestroyZoneSignal({});
  EXPECT_TRUE(water->isLive());
  water->DestroyZoneSignal({ParticleState::WATER});
  EXPECT_FALSE(water->isLive());
  EXPECT_EQ(src->deaths, 1);
  DynamicParticle* other = spawn(s, {1, 0, 0}, ParticleState::LAVA, 5, src);
  // Setting the state to NONE is a death like the others and is reported.
  other->SetState(ParticleState::NONE);
  EXPECT_FALSE(other->isLive());
  EXPECT_EQ(src->deaths, 2);
}

TEST_F(Liquid, AParticleDestroyedByAnyoneStillReportsAndLeavesThePool) {
  Scene& s = newScene();
  auto* src = s.createObject("Src")->addComponent<CountingSource>();
  DynamicParticle* p = spawn(s, {0, 0, 0}, ParticleState::WATER, 5, src);
  // Goes round the pool on purpose: the pool must forget the object by itself and not hand it out
  // again.
  s.destroy(&p->gameObject());
  frames(1);
  EXPECT_EQ(src->deaths, 1);
  EXPECT_EQ(LiquidPool::of(s).liveCount(), 0);
  EXPECT_NE(spawn(s, {0, 0, 0}, ParticleState::WATER, 5), nullptr);
}

TEST_F(Liquid, TheCapHoldsUnderALongPourAndObjectsAreReused) {
  Scene& s = newScene();
  gravityDown(s);
  LiquidPool& pool = LiquidPool::of(s);
  pool.setCap(40);
  auto* src = s.createObject("Src")->addComponent<CountingSource>();
  int spawned = 0;
  for (int f = 0; f < 1200; ++f) {
    // One particle a frame with a life of 90 frames would leave about 90 alive, so the cap of 40
    // has to end older ones early.
    spawn(s, {float(f % 7) * 0.2f, 0, 0}, f % 5 == 0 ? ParticleState::LAVA : ParticleState::WATER, 1.5f, src);
    ++spawned;
    frames(1);
    ASSERT_LE(pool.liveCount(), 40) << "frame " << f;
  }
  EXPECT_EQ(pool.liveCount(), 40);
  // With 1200 spawned and 40 alive, the source must have heard of exactly 1160 deaths; a lost or
  // doubled report breaks the sum.
  EXPECT_EQ(spawned - src->deaths, pool.liveCount()) << "every death reported once";
  EXPECT_LE(pool.createdCount(), 41) << "dead particles' objects are reused";
  size_t objects = s.objectCount();
  for (int f = 0; f < 300; ++f) {
    spawn(s, {0, 0, 0}, ParticleState::WATER, 1.5f, src);
    frames(1);
  }
  // 300 further spawns add no object to the scene, so each one took over an existing object.
  EXPECT_EQ(s.objectCount(), objects);
}

TEST_F(Liquid, EachStateShowsItsOwnLook) {
  Scene& s = newScene();
  DynamicParticle* p = spawn(s, {0, 0, 0}, ParticleState::WATER, 5);
  auto* r = p->getComponent<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  struct Case {
    ParticleState st;
    const Sprite* sprite;
    // Water comes last because the particle starts as water; in this order each row is a real
    // change of state.
    Material::Shader shader;
  } cases[] = {{ParticleState::LAVA, &p->lavaSprite, Material::Shader::Additive},
               {ParticleState::GAS, &p->gasSprite, Material::Shader::Sprite},
               {ParticleState::WATER, &p->waterSprite, Material::Shader::Additive}};
  for (const Case& c : cases) {
    p->SetState(c.st);
    EXPECT_EQ(r->sprite.path(), c.sprite->path());
    EXPECT_EQ(r->material.shader, c.shader);
  }
}

}  // namespace
