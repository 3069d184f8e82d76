// 300 bodies falling into a box, colliding and coming to rest, 50 of them in hinged pairs: 600
// steps through the physics facility against the same world built directly in Box2D.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

#include "platform/physics/physics.h"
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

}  // namespace

BENCHMARK_MAIN();
