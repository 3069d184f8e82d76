/*
 * Runs particle emitters frame by frame and checks how many particles live, how they move and how
 * they look. make() builds an emitter with its settings in place before it wakes, and the tests
 * then step frames and read the pool, single particles or a rendered picture. Lifetimes are chosen
 * to either outlast a run or end inside it, so that the expected counts are exact. Two tests also
 * depend on shared state, the world's gravity and the random seed, which they set themselves.
 */
#include "platform/fx/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/time/random.h"
#include "test_support.h"

using namespace fw;

namespace {

class Emitter : public fwtest::EngineTest {
 protected:
  // An emitter made the way the scene loader makes one: settings first, then awake.
  ParticleEmitter* make(Scene& s, void (*set)(ParticleEmitter&), Vec3 at = {}) {
    // The settings come as a plain function pointer, so the lambdas handed in cannot capture
    // anything from the test.
    GameObject* go = s.createObject("Fx");
    go->transform().setLocalPosition(at);
    // Holds awake back until the settings are in. Otherwise the emitter would wake with default
    // values, and the opening burst would not follow the test's own.
    s.setDeferAwake(true);
    auto* e = go->addComponent<ParticleEmitter>();
    set(*e);
    s.setDeferAwake(false);
    s.wake(*go);
    return e;
  }
};

TEST_F(Emitter, TheCapHoldsAgainstBurstsAndSteadyRates) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.maxParticles = 10;
    p.burst = 50;
    p.rate = 600;  // ten a frame
    // Longer than the two seconds run below, so no particle dies and the pool stays full
    // throughout.
    p.lifetime = {5, 5};
  });
  EXPECT_EQ(e->liveCount(), 10);
  // emit() returns how many it really made, which is none while the pool is full.
  EXPECT_EQ(e->emit(3), 0);
  for (int i = 0; i < 120; ++i) {
    frames(1);
    ASSERT_LE(e->liveCount(), 10) << "frame " << i;
  }
  EXPECT_EQ(e->poolCapacity(), 10);
}

TEST_F(Emitter, ParticlesEndWithTheirLifetimeAndTheEmitterFinishes) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.burst = 5;
    p.lifetime = {0.5f, 0.5f};
  });
  EXPECT_EQ(e->liveCount(), 5);
  // Ends emission only. The five live particles run out their half second, and finished() is
  // expected once they are gone.
  e->stop();
  frames(29);  // 0.483 s
  EXPECT_EQ(e->liveCount(), 5);
  frames(2);  // 0.517 s
  EXPECT_EQ(e->liveCount(), 0);
  EXPECT_TRUE(e->finished());
}

TEST_F(Emitter, EmissionFollowsRateAndDuration) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.maxParticles = 1000;
    p.rate = 30;
    p.duration = 1;
    p.lifetime = {10, 10};
  });
  // Two seconds are run, but emission lasts one: 30 a second for 1 s gives 30, and none die
  // because they live for 10 s.
  frames(120);
  EXPECT_EQ(e->liveCount(), 30);
  EXPECT_FALSE(e->isEmitting());
}

TEST_F(Emitter, ColourAndAlphaFollowTheKeysOverLife) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.playOnAwake = false;
    // The keys are spread evenly over life, three of them at 0, 0.5 and 1. At 0.25 the colour is
    // halfway from the first to the second, and at 2 it is held at the last.
    p.colors = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}};
  });
  struct Case {
    float t;
    Color c;
  } cases[] = {{0, {1, 0, 0, 1}},       {0.25f, {0.5f, 0.5f, 0, 0.75f}}, {0.5f, {0, 1, 0, 0.5f}},
               {0.75f, {0, 0.5f, 0.5f, 0.25f}}, {1, {0, 0, 1, 0}},    {2, {0, 0, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    Color got = e->colorAt(c.t);
    EXPECT_NEAR(got.r, c.c.r, 1e-5f);
    EXPECT_NEAR(got.g, c.c.g, 1e-5f);
    EXPECT_NEAR(got.b, c.c.b, 1e-5f);
    EXPECT_NEAR(got.a, c.c.a, 1e-5f);
  }
  e->colors = {{0.2f, 0.4f, 0.6f, 0.8f}};
  EXPECT_EQ(e->colorAt(0.7f), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

// Drawn through the draw list: a big particle fades from opaque white to nothing, so the
// middle of the picture darkens as it ages.
TEST_F(Emitter, ADrawnParticleFadesOverItsLife) {
  Scene& s = newScene();
  GameObject* cam = s.createObject("Cam");
  cam->setTag("MainCamera");
  cam->transform().setLocalPosition({0, 0, -10});
  auto* c = cam->addComponent<Camera>();
  c->orthographicSize = 5;
  c->backgroundColor = Color::black();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.burst = 1;
    p.speed = {0, 0};
    // The camera shows 10 units from top to bottom, so a particle 6 across that does not move
    // covers the middle pixel for its whole life.
    p.startSize = {6, 6};
    p.lifetime = {1, 1};
    p.colors = {{1, 1, 1, 1}, {1, 1, 1, 0}};
  });
  auto centre = [&] { return int(renderSceneToImage(s, 100, 100).pixel(50, 50).r); };
  int first = centre();
  // Half of the one-second life. The next 27 frames reach 0.95 s, where little is left, and 5 more
  // take it past its end.
  frames(30);
  int half = centre();
  frames(27);
  int late = centre();
  EXPECT_GT(first, 150);
  EXPECT_LT(half, first - 40);
  EXPECT_LT(late, half - 40);
  frames(5);
  EXPECT_EQ(e->liveCount(), 0);
  EXPECT_LT(centre(), 5);
}

TEST_F(Emitter, ThePoolIsReusedWithoutGrowing) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.maxParticles = 8;
    p.playOnAwake = false;
    p.lifetime = {0.05f, 0.2f};
  });
  // Remembered so that a reallocation shows as a changed address, even if the capacity were to
  // come out the same.
  const ParticleEmitter::Particle* pool = e->poolData();
  int made = 0;
  for (int cycle = 0; cycle < 200; ++cycle) {
    made += e->emit(5);
    frames(1);
  }
  EXPECT_GT(made, 8 * 20);  // many generations passed through the same slots
  EXPECT_EQ(e->poolData(), pool);
  EXPECT_EQ(e->poolCapacity(), 8);
  // Raising the cap grows the pool once; lowering it keeps the memory and the new cap holds.
  e->maxParticles = 20;
  // Empties the pool first, so that the next emit() has the full new cap to fill.
  e->clear();
  EXPECT_EQ(e->emit(30), 20);
  e->maxParticles = 4;
  e->clear();
  EXPECT_EQ(e->emit(30), 4);
  EXPECT_EQ(e->poolCapacity(), 20);
}

TEST_F(Emitter, GravityDragAndPausedTimeMoveParticlesAsSet) {
  Scene& s = newScene();
  PhysicsWorld::current().setGravity({0, -10});
  auto* e = make(s, [](ParticleEmitter& p) {
    p.burst = 1;
    p.speed = {0, 0};
    p.lifetime = {10, 10};
    p.gravityScale = 0.5f;
    p.acceleration = {2, 0};
  });
  // One second at half of the gravity of -10 gives -5 downwards, and the sideways acceleration
  // gives 2.
  frames(60);
  Vec2 v = e->particle(0).vel;
  EXPECT_NEAR(v.x, 2, 1e-3f);
  EXPECT_NEAR(v.y, -5, 1e-3f);
  Vec2 at = e->worldPosition(e->particle(0));
  Time::setTimeScale(0);
  frames(30);
  EXPECT_EQ(e->worldPosition(e->particle(0)), at);
  Time::setTimeScale(1);
  // With gravity and acceleration at zero, drag is all that changes the speed. Half a second of it
  // has to take away more than 30 percent.
  e->drag = 1;
  e->gravityScale = 0;
  e->acceleration = {};
  frames(30);
  EXPECT_LT(e->particle(0).vel.length(), 0.7f * v.length());
}

TEST_F(Emitter, DirectionSpreadAndScaleShapeTheBurst) {
  Scene& s = newScene();
  auto* e = make(s, [](ParticleEmitter& p) {
    p.burst = 40;
    p.maxParticles = 40;
    p.speed = {2, 2};
    p.direction = 0;
    p.spread = 60;
  });
  for (int i = 0; i < e->liveCount(); ++i) {
    Vec2 v = e->particle(i).vel;
    float angle = std::atan2(v.y, v.x) * kRad2Deg;
    // The spread is the whole width of the fan, so 60 means up to 30 degrees to either side of the
    // direction.
    EXPECT_LE(std::fabs(angle), 30.01f);
    EXPECT_NEAR(v.length(), 2, 1e-4f);
  }
  GameObject* big = s.createObject("Big");
  big->transform().setLocalScale({3, 3, 1});
  big->transform().setLocalRotation(90);
  auto* b = big->addComponent<ParticleEmitter>();
  b->burst = 0;
  b->speed = {1, 1};
  b->spread = 0;
  b->direction = 0;
  // A speed of 1 along x, turned by 90 degrees and scaled by 3, comes out as (0, 3).
  b->emit(1);
  EXPECT_NEAR(b->particle(0).vel.x, 0, 1e-4f);
  EXPECT_NEAR(b->particle(0).vel.y, 3, 1e-4f);  // turned with the object, sped up by its scale
}

TEST_F(Emitter, TheSameSeedGivesTheSameParticles) {
  auto run = [&](uint64_t seed) {
    // Comes before make(), because the burst on waking already draws random numbers.
    Random::seed(seed);
    Scene& s = newScene();
    auto* e = make(s, [](ParticleEmitter& p) {
      p.burst = 10;
      p.rate = 100;
      p.lifetime = {0.2f, 1};
    });
    frames(30);
    std::vector<float> out;
    // Folds both coordinates into one number, so that a difference in either shows. The length of
    // the list compares the particle counts as well.
    for (int i = 0; i < e->liveCount(); ++i) out.push_back(e->particle(i).pos.x + 7 * e->particle(i).pos.y);
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST_F(Emitter, ShippedEffectTemplatesLoadAndEmit) {
  for (const char* path : {"objects/Bang", "objects/Sparks"}) {
    SCOPED_TRACE(path);
    Scene& s = newScene();
    GameObject* go = s.instantiate(Resources::loadTemplate(path), Vec3{1, 2, 0}, 0);
    ASSERT_NE(go, nullptr);
    auto emitters = go->getComponentsInChildren<ParticleEmitter>();
    ASSERT_FALSE(emitters.empty());
    frames(10);
    int live = 0;
    // Summed over the whole template, so a single emitter in it may have no live particles at this
    // moment.
    for (auto* e : emitters) live += e->liveCount();
    EXPECT_GT(live, 0);
  }
}

}  // namespace
