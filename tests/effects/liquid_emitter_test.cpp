/*
 * Runs particle generators and destroy zones in small scenes stepped frame by frame, and checks
 * how many particles are alive after a known number of frames. The fixture hooks the physics step
 * into each frame and builds generators whose fields are set before they wake. Tests then compare
 * the generator's own counter with the live count of the scene's liquid pool, and these two must
 * agree while particles are kept topped up. The last test closes the loop with a sink that drains
 * what the generator emits.
 */
#include "effects/liquid_emitter.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "test_support.h"

using fallwise::DestroyZone;
using fallwise::ParticleGenerator;
using fw::ParticleState;

namespace {

class LiquidEmitter : public fwtest::EngineTest {
 protected:
  // The base set-up comes first, then physics joins the Physics phase, so that frames(n) also
  // moves the particles and lets zones catch them.
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  }
  // Waking is held back until mode, count, life and force are set, so the component wakes with its
  // final values. The default life of 10 s outlasts the 60 frames (1 s) of the counting test, so
  // no particle dies of age there.
  ParticleGenerator* generator(fw::Scene& s, ParticleGenerator::GenMode mode, int maxCount, float life = 10) {
    fw::GameObject* go = s.createObject("Gen");
    s.setDeferAwake(true);
    auto* g = go->addComponent<ParticleGenerator>();
    g->genMode = mode;
    g->maxCount = maxCount;
    g->PARTICLE_LIFETIME = life;
    g->particleForce = {0, 3};
    s.setDeferAwake(false);
    s.wake(*go);
    return g;
  }
  int live(fw::Scene& s) { return fw::LiquidPool::of(s).liveCount(); }
};

TEST_F(LiquidEmitter, CountingModesStopOrRefillAsSet) {
  using M = ParticleGenerator::GenMode;
  // A negative maxCount yields nothing in the two counting modes, while InfSpawn takes no limit
  // from it: -1 and 3 both give 30, one particle every other frame.
  struct Case {
    M mode;
    int maxCount;
    int liveAfter;  // after 60 frames, all particles alive
  } cases[] = {{M::SpawnCountOnce, 5, 5}, {M::KeepCount, 5, 5}, {M::SpawnCountOnce, -1, 0}, {M::KeepCount, -1, 0},
               {M::InfSpawn, -1, 30}, {M::InfSpawn, 3, 30}};
  for (const Case& c : cases) {
    // Names the failing case by one number: a mode of value 1 with maxCount 5 would show as 105.
    SCOPED_TRACE(int(c.mode) * 100 + c.maxCount);
    fw::Scene& s = newScene();
    ParticleGenerator* g = generator(s, c.mode, c.maxCount);
    frames(60);
    EXPECT_EQ(live(s), c.liveAfter);
    // The counter stays at 0 for a negative maxCount, even with 30 particles alive under InfSpawn;
    // with maxCount 3 it runs on to 30.
    EXPECT_EQ(g->spawnedObjects, c.maxCount < 0 ? 0 : c.mode == M::InfSpawn ? 30 : c.maxCount);
  }
}

TEST_F(LiquidEmitter, AtMostOneParticleAFrameAndTheIntervalHolds) {
  fw::Scene& s = newScene();
  ParticleGenerator* g = generator(s, ParticleGenerator::GenMode::InfSpawn, 0);
  // With no interval only the limit of one particle a frame is left, so 10 frames give 10.
  g->SPAWN_INTERVAL = 0;
  frames(10);
  EXPECT_EQ(live(s), 10);
  g->SPAWN_INTERVAL = 0.1f;
  frames(60);
  EXPECT_EQ(live(s), 10 + 8);  // every seventh frame (strictly more than 0.1 s apart)
}

TEST_F(LiquidEmitter, KeepCountEmitsAgainWhenAParticleDies) {
  fw::Scene& s = newScene();
  // A life of 0.5 s is 30 frames. Five particles are out well before frame 20, and by frame 50 the
  // first have died and been replaced, so the counter must follow the living ones.
  ParticleGenerator* g = generator(s, ParticleGenerator::GenMode::KeepCount, 5, 0.5f);
  frames(20);
  EXPECT_EQ(g->spawnedObjects, 5);
  EXPECT_EQ(live(s), 5);
  frames(30);  // the first ones age out, their places are taken again
  EXPECT_EQ(g->spawnedObjects, 5);
  EXPECT_EQ(live(s), 5);
  // SpawnCountOnce stops for good even as its particles die.
  fw::Scene& t = newScene();
  ParticleGenerator* once = generator(t, ParticleGenerator::GenMode::SpawnCountOnce, 5, 0.5f);
  // 120 frames are four lifetimes. The counter stays at 5 with none alive, which is what keeps
  // this mode from refilling.
  frames(120);
  EXPECT_EQ(once->spawnedObjects, 5);
  EXPECT_EQ(live(t), 0);
}

TEST_F(LiquidEmitter, ADeactivatedEmitterResumesWithOneParticle) {
  fw::Scene& s = newScene();
  ParticleGenerator* g = generator(s, ParticleGenerator::GenMode::InfSpawn, 0);
  // The 30 frames spent inactive must not build up a backlog: the first active frame emits one
  // particle, not a burst.
  g->deactivate();
  frames(30);
  EXPECT_EQ(live(s), 0);
  g->activate();
  frames(1);
  EXPECT_EQ(live(s), 1);
}

TEST_F(LiquidEmitter, NewParticlesTakeTheEmittersSettings) {
  fw::Scene& s = newScene();
  fw::GameObject* parent = s.createObject("Liquid");
  // A limit of 1 makes live().front() the only particle. The settings below are changed after the
  // generator woke, so they have to be read when it emits.
  ParticleGenerator* g = generator(s, ParticleGenerator::GenMode::KeepCount, 1, 2);
  g->gameObject().setLayer(5);
  g->transform().setLocalPosition({2, 3, 0});
  g->particlesState = ParticleState::LAVA;
  g->needDestZoneToDestroyParticle = true;
  g->particlesParent.reset(parent);
  frames(1);
  ASSERT_EQ(live(s), 1);
  fw::DynamicParticle* p = fw::LiquidPool::of(s).live().front();
  EXPECT_EQ(p->state(), ParticleState::LAVA);
  EXPECT_TRUE(p->needDestroyZone);
  EXPECT_EQ(p->particleLifeTime, 2);
  EXPECT_EQ(p->generatorParent.get(), g);
  EXPECT_EQ(p->gameObject().layer(), 5);
  EXPECT_EQ(p->transform().parent(), &parent->transform());
}

TEST_F(LiquidEmitter, SinksSignalTheirStatesAndDrainWhatFallsIn) {
  struct Case {
    bool water, gas, lava;
    std::vector<ParticleState> signal;
  } cases[] = {{true, true, true, {ParticleState::WATER, ParticleState::GAS, ParticleState::LAVA}},
               {false, true, false, {ParticleState::GAS}},
               {false, false, false, {}}};
  for (const Case& c : cases) {
    fw::Scene& s = newScene();
    fw::GameObject* go = s.createObject("Sink");
    s.setDeferAwake(true);
    auto* z = go->addComponent<DestroyZone>();
    z->water = c.water;
    z->gas = c.gas;
    z->lava = c.lava;
    s.setDeferAwake(false);
    s.wake(*go);
    // The list is built on waking, in the order water, gas, lava, whichever flags are set.
    EXPECT_EQ(z->signal, c.signal);
  }
  // A pour into a sink below: the KeepCount emitter never runs dry.
  fw::Scene& s = newScene();
  fw::PhysicsWorld::current().setGravity({0, -9.8f});
  fw::GameObject* sink = s.createObject("Sink");
  sink->transform().setLocalPosition({0, -3, 0});
  auto* box = sink->addComponent<fw::BoxCollider>();
  // Centred at y -3 and 1 high, the trigger spans -3.5 to -2.5, straight below the generator at
  // the origin; with no force on the particles they drop right into it.
  box->size = {4, 1};
  box->isTrigger = true;
  sink->addComponent<DestroyZone>();
  ParticleGenerator* g = generator(s, ParticleGenerator::GenMode::KeepCount, 6);
  g->needDestZoneToDestroyParticle = true;
  g->particleForce = {0, 0};
  int emitted = 0;
  // 480 frames are 8 s, less than the 10 s life, so a replacement here comes from the sink and not
  // from age.
  for (int f = 0; f < 480; ++f) {
    float last = g->lastSpawnTime;
    frames(1);
    // At most one particle leaves per frame, so a changed spawn time counts exactly one.
    if (g->lastSpawnTime != last) ++emitted;
    ASSERT_EQ(g->spawnedObjects, live(s));
    ASSERT_LE(live(s), 6);
  }
  // With at most 6 alive, more than 18 emitted means that at least 13 were drained.
  EXPECT_GT(emitted, 18) << "particles reach the sink and are replaced";
}

}  // namespace
