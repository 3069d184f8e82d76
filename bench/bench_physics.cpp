// 300 bodies falling into a box, colliding and coming to rest, 50 of them in hinged pairs: 600
// steps through the physics facility against the same world built directly in Box2D; the same
// bodies dressed like a level's; and each shipped level's frame against its own raw Box2D step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/level_run.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/liquid/liquid.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "platform/render/renderer.h"
#include "platform/scene/resources.h"
#include "platform/scene/type_info.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

constexpr int kColumns = 20;
constexpr int kBodies = 300;
constexpr int kHinges = 50;
constexpr int kSteps = 600;
constexpr float kSize = 0.8f;

fw::Vec2 startOf(int i) {
  int row = i / kColumns, col = i % kColumns;
  return {float(col) - 9.5f + (row % 2) * 0.3f, 1.0f + float(row) * 1.05f};
}
bool isCircle(int i) { return i % 3 == 0; }
// Hinged pairs: body 6k (own) to body 6k + 1 (connected), anchored between them.
bool hingeOwner(int i) { return i % 6 == 0 && i / 6 < kHinges; }

struct Wall {
  fw::Vec2 pos, size;
};
const Wall kWalls[] = {{{0, -0.5f}, {24, 1}}, {{-11.5f, 10}, {1, 22}}, {{11.5f, 10}, {1, 22}}};

std::unique_ptr<fw::Scene> buildFacility() {
  auto scene = std::make_unique<fw::Scene>("BenchPhysics");
  scene->service<fw::PhysicsWorld>().setGravity({0, -9.81f});
  scene->setDeferAwake(true);  // built like a scene file: every field set, then woken
  for (const Wall& w : kWalls) {
    auto* go = scene->createObject("Wall");
    go->transform().setPosition(w.pos);
    go->addComponent<fw::BoxCollider>()->size = w.size;
  }
  std::vector<fw::GameObject*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    auto* go = scene->createObject("B" + std::to_string(i));
    go->transform().setPosition(startOf(i));
    auto* rb = go->addComponent<fw::Rigidbody>();
    rb->angularDamping = 0;
    if (isCircle(i)) go->addComponent<fw::CircleCollider>()->radius = kSize / 2;
    else go->addComponent<fw::BoxCollider>()->size = {kSize, kSize};
    bodies.push_back(go);
  }
  for (int i = 0; i < kBodies; ++i)
    if (hingeOwner(i)) {
      auto* h = bodies[size_t(i)]->addComponent<fw::HingeJoint>();
      h->anchor = {0.5f, 0};
      h->connectedBody = bodies[size_t(i) + 1]->getComponent<fw::Rigidbody>();
    }
  scene->setDeferAwake(false);
  std::vector<fw::Transform*> roots = scene->roots();
  for (fw::Transform* r : roots) scene->wake(r->gameObject());
  return scene;
}

// The same world in Box2D alone: same order, shapes, friction and solver settings, and masses of
// 1 kg set the way a Box2D program would (density 1, then the mass data scaled).
std::unique_ptr<b2World> buildRaw() {
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  b2BodyDef gd;
  b2Body* ground = world->CreateBody(&gd);
  (void)ground;
  for (const Wall& w : kWalls) {
    b2BodyDef d;
    d.position = {w.pos.x, w.pos.y};
    b2Body* b = world->CreateBody(&d);
    b2PolygonShape s;
    s.SetAsBox(w.size.x / 2, w.size.y / 2, b2Vec2(0, 0), 0);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
  }
  std::vector<b2Body*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    fw::Vec2 p = startOf(i);
    d.position = {p.x, p.y};
    d.angularDamping = 0;
    b2Body* b = world->CreateBody(&d);
    b2FixtureDef fd;
    fd.friction = 0.4f;
    b2CircleShape c;
    b2PolygonShape box;
    fd.density = 1;
    if (isCircle(i)) {
      c.m_radius = kSize / 2;
      fd.shape = &c;
    } else {
      box.SetAsBox(kSize / 2, kSize / 2, b2Vec2(0, 0), 0);
      fd.shape = &box;
    }
    b->CreateFixture(&fd);
    b2MassData md;
    b->GetMassData(&md);
    float k = 1.0f / md.mass;
    md.mass = 1;
    md.I *= k;
    b->SetMassData(&md);
    bodies.push_back(b);
  }
  for (int i = 0; i < kBodies; ++i)
    if (hingeOwner(i)) {
      b2RevoluteJointDef d;
      b2Body* a = bodies[size_t(i)];
      b2Body* c = bodies[size_t(i) + 1];
      d.Initialize(a, c, a->GetWorldPoint({0.5f, 0}));
      world->CreateJoint(&d);
    }
  return world;
}

void BM_PhysicsFacility(benchmark::State& state) {
  fw::Time::reset();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = buildFacility();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) fw::physicsFrame(scene.get());
    state.PauseTiming();
    int awake = 0;
    for (auto* rb : scene->findObjectsOfType<fw::Rigidbody>()) awake += rb->isAwake();
    state.counters["awakeAtEnd"] = awake;
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["steps"] = kSteps;
}
BENCHMARK(BM_PhysicsFacility)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PhysicsRawBox2D(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = buildRaw();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) world->Step(fw::Time::kFrameSeconds, 8, 3);
    state.PauseTiming();
    int awake = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) awake += b->GetType() == b2_dynamicBody && b->IsAwake();
    state.counters["awakeAtEnd"] = awake;
    world.reset();
    state.ResumeTiming();
  }
  state.counters["steps"] = kSteps;
}
BENCHMARK(BM_PhysicsRawBox2D)->Unit(benchmark::kMillisecond)->MinTime(3);


// ---- A level's kind of world ----------------------------------------------------------------
// The same bodies, each carrying a sprite like a level's crates, with a few handler components
// (one in five hears contact begins, one in twenty hears stays, one in ten ticks every frame),
// run through whole engine frames (physics, events, update()). Beside it: BM_PhysicsRawBox2D.

class Bumped : public fw::Component {
  FW_COMPONENT(Bumped)
 public:
  int hits = 0;
  void onCollisionEnter(const fw::Collision&) override { ++hits; }
};
class Resting : public fw::Component {
  FW_COMPONENT(Resting)
 public:
  int steps = 0;
  void onCollisionStay(const fw::Collision&) override { ++steps; }
};
class Ticker : public fw::Component {
  FW_COMPONENT(Ticker)
 public:
  float t = 0;
  void update() override { t += fw::Time::deltaTime(); }
};

}  // namespace

FW_REGISTER(Bumped, fw::Component) {}
FW_REGISTER(Resting, fw::Component) {}
FW_REGISTER(Ticker, fw::Component) {}

namespace {

std::unique_ptr<fw::Scene> buildLevelLike() {
  auto scene = buildFacility();
  int i = 0;
  for (fw::Rigidbody* rb : scene->findObjectsOfType<fw::Rigidbody>()) {
    fw::GameObject& go = rb->gameObject();
    auto* sr = go.addComponent<fw::SpriteRenderer>();
    sr->size = {kSize, kSize};
    if (i % 5 == 0) go.addComponent<Bumped>();
    if (i % 20 == 0) go.addComponent<Resting>();
    if (i % 10 == 0) go.addComponent<Ticker>();
    ++i;
  }
  return scene;
}

void BM_LevelLikeFrames(benchmark::State& state) {
  auto& e = fw::Engine::instance();
  for (auto _ : state) {
    state.PauseTiming();
    e.reset();
    fw::Time::reset();
    e.addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
    e.setScene(buildLevelLike());
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) e.runFrame();
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = kSteps;
}
BENCHMARK(BM_LevelLikeFrames)->Unit(benchmark::kMillisecond)->MinTime(3);

// ---- Liquid ----------------------------------------------------------------------------------
// A pour held at the liquid cap (first argument) into a basin, the particles passing through one
// another (second argument 0, the "Liquid" layer) or piling up (1): one engine frame (physics step,
// particle ticks, one new particle replacing the oldest) once the basin has filled and settled.
static void BM_LiquidPourAtCap(benchmark::State& state) {
  int cap = int(state.range(0));
  bool pile = state.range(1) != 0;
  auto& e = fw::Engine::instance();
  e.reset();
  fw::Time::reset();
  e.addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  e.setScene(std::make_unique<fw::Scene>("BenchLiquid"));
  fw::Scene& s = *e.scene();
  fw::PhysicsWorld::current().setGravity({0, -9.8f});
  auto wall = [&](fw::Vec2 at, fw::Vec2 size) {
    auto* go = s.createObject("Wall");
    go->transform().setLocalPosition({at.x, at.y, 0});
    go->addComponent<fw::BoxCollider>()->size = size;
  };
  wall({0, -3}, {6, 0.4f});
  wall({-3, 0}, {0.4f, 6});
  wall({3, 0}, {0.4f, 6});
  fw::LiquidPool& pool = fw::LiquidPool::of(s);
  pool.setCap(cap);
  fw::Prefab particle = fw::Resources::loadTemplate("LiquidPhysics/DynamicParticle");
  auto pour = [&](int f) {
    fw::DynamicParticle* p = pool.spawn(particle, {float(f % 9) * 0.1f - 0.4f, 2.5f, 0});
    p->particleLifeTime = 0;  // lives until the cap recycles it
    if (!pile) p->gameObject().setLayerName(fw::LiquidPool::kLayer);
    p->SetState(fw::ParticleState::WATER);
  };
  int f = 0;
  for (; f < cap + 240; ++f) {
    pour(f);
    e.runFrame();
  }
  for (auto _ : state) {
    pour(f++);
    e.runFrame();
  }
  state.counters["live"] = pool.liveCount();
  e.reset();
}
BENCHMARK(BM_LiquidPourAtCap)->Args({60, 0})->Args({120, 0})->Args({160, 0})->Args({60, 1})->Args({160, 1})->Unit(benchmark::kMicrosecond);

// ---- The shipped levels ---------------------------------------------------------------------
// Each shipped level played headless through its recorded solution, as `fallwise verify` plays
// it: the engine's frame (the run less a run of one frame, which holds the loading) against the
// raw Box2D step of the same world, as Box2D times it itself inside those frames; load_ms is that
// one-frame run (loading the level and its first frame).

std::vector<std::string> shippedEntries() {
  std::vector<std::string> out;
  std::string dir = std::string(FALLWISE_SOURCE_DIR) + "/assets/solutions";
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    std::string stem = f.path().stem().string();
    if (f.path().extension() == ".txt" && stem.find('.') == std::string::npos) out.push_back(stem);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void BM_LevelSolution(benchmark::State& state, std::string entry) {
  fw::LevelRunSpec spec;
  spec.entry = entry;
  spec.script = fw::InputScript::load(std::string(FALLWISE_SOURCE_DIR) + "/assets/solutions/" + entry + ".txt");
  spec.frameLimit = 3600;
  fw::LevelRunSpec first = spec;
  first.frameLimit = 1;
  using Clock = std::chrono::steady_clock;
  double frameSeconds = 0, box2dMs = 0, loadSeconds = 0;
  int64_t frames = 0;
  bool won = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    fw::playLevelRun(first);
    auto t1 = Clock::now();
    double ms0 = fw::PhysicsWorld::box2dMilliseconds();
    fw::LevelRunResult r = fw::playLevelRun(spec);
    auto t2 = Clock::now();
    box2dMs += fw::PhysicsWorld::box2dMilliseconds() - ms0;
    frameSeconds += std::chrono::duration<double>((t2 - t1) - (t1 - t0)).count();
    loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    frames += int64_t(r.frames) - 1;
    won = won && r.won;
  }
  fw::Engine::instance().reset();
  if (frames > 0) {
    state.counters["frame_us"] = frameSeconds * 1e6 / double(frames);
    state.counters["box2d_step_us"] = box2dMs * 1e3 / double(frames);
    state.counters["ratio"] = box2dMs > 0 ? frameSeconds * 1e3 / box2dMs : 0;
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["load_ms"] = loadSeconds * 1e3 / double(state.iterations());
  }
  state.counters["won"] = won;
}

}  // namespace

int main(int argc, char** argv) {
  fw::Resources::setRoot(std::string(FALLWISE_SOURCE_DIR) + "/assets");
  std::string error;
  std::vector<std::string> entries = shippedEntries();
  if (!fw::prepareLevelRuns(entries, error)) {
    std::fprintf(stderr, "bench_physics: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& entry : entries) {
    benchmark::RegisterBenchmark(("BM_LevelSolution/" + entry).c_str(), BM_LevelSolution, entry)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
