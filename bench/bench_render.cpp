// One rendered frame at 1920 x 1080, off-screen in the software renderer: 400 sprites (several
// SVGs at assorted sizes and turns), 20 point lights and 30 text labels on a canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/level_run.h"
#include "platform/engine/engine.h"
#include "platform/fx/particle_emitter.h"
#include "platform/liquid/liquid.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/distortion.h"
#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/time/random.h"
#include "platform/ui/ui.h"

namespace {

std::unique_ptr<fw::Scene> buildScene(int sprites = 400, int lights = 20, int texts = 30) {
  fw::Resources::setRoot(std::string(FALLWISE_SOURCE_DIR) + "/assets");
  fw::Screen::setSize(1920, 1080);
  auto s = std::make_unique<fw::Scene>("Bench");
  auto* cam = s->createObject("Cam");
  cam->transform().setLocalPosition({0, 0, -10});
  cam->addComponent<fw::Camera>()->orthographicSize = 6;
  const char* files[] = {"sprites/demo/star.svg", "sprites/demo/crate.svg", "sprites/demo/ground.svg"};
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / float(1 << 24);
  };
  for (int i = 0; i < sprites; ++i) {
    auto* go = s->createObject("S" + std::to_string(i));
    go->transform().setLocalPosition({rnd() * 20 - 10, rnd() * 12 - 6, rnd() * 4});
    go->transform().setLocalRotation(i % 3 == 0 ? rnd() * 360 : 0);
    auto* sr = go->addComponent<fw::SpriteRenderer>();
    sr->sprite = fw::Sprite(files[i % 3]);
    float size = 0.4f + rnd() * 1.6f;
    sr->size = {size * (i % 3 == 2 ? 4 : 1), size};
    sr->color = {1, 1, 1, i % 5 == 0 ? 0.6f : 1.0f};
  }
  for (int i = 0; i < lights; ++i) {
    auto* go = s->createObject("L" + std::to_string(i));
    go->transform().setLocalPosition({rnd() * 20 - 10, rnd() * 12 - 6, -1});
    auto* l = go->addComponent<fw::PointLight>();
    l->color = {1, 0.8f, 0.4f, 1};
    l->range = 1 + rnd() * 3;
    l->intensity = 5;
  }
  auto* canvas = s->createObject("Canvas");
  canvas->addComponent<fw::ui::Canvas>();
  for (int i = 0; i < texts; ++i) {
    auto* go = s->createObject("T" + std::to_string(i), &canvas->transform());
    auto* rt = go->addComponent<fw::ui::RectTransform>();
    rt->setAnchor({0, 0});
    rt->pivot = {0, 0};
    rt->size = {400, 40};
    go->transform().setLocalPosition({float(20 + (i % 3) * 420), float(20 + (i / 3) * 60), 0});
    auto* t = go->addComponent<fw::ui::Text>();
    t->text = "Level " + std::to_string(i + 1) + " — уровень";
    t->fontSize = 28;
  }
  return s;
}

}  // namespace

// Steady state: rasterised sprites and text are cached after the first frame.
// Arguments: sprites, lights, text labels (the parts alone show where the time goes).
static void BM_RenderFrame1080p(benchmark::State& state) {
  auto scene = buildScene(int(state.range(0)), int(state.range(1)), int(state.range(2)));
  auto device = fw::RenderDevice::offscreen(1920, 1080);
  fw::drawScene(*device, *scene, {});
  for (auto _ : state) {
    fw::drawScene(*device, *scene, {});
    benchmark::ClobberMemory();
  }
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_RenderFrame1080p)
    ->Args({400, 20, 30})
    ->Args({400, 0, 0})
    ->Args({0, 20, 0})
    ->Args({0, 0, 30})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMillisecond);

// The same frame read back into an image and encoded as PNG (a screenshot).
static void BM_RenderFrame1080pToPng(benchmark::State& state) {
  auto scene = buildScene();
  auto device = fw::RenderDevice::offscreen(1920, 1080);
  fw::drawScene(*device, *scene, {});
  for (auto _ : state) {
    fw::drawScene(*device, *scene, {});
    auto png = device->readPixels().encodePNG();
    benchmark::DoNotOptimize(png.data());
  }
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_RenderFrame1080pToPng)->Unit(benchmark::kMillisecond);

// First frame of a scene: every sprite rasterised from its SVG.
static void BM_RenderFirstFrame1080p(benchmark::State& state) {
  auto scene = buildScene();
  for (auto _ : state) {
    auto device = fw::RenderDevice::offscreen(1920, 1080);
    fw::drawScene(*device, *scene, {});
  }
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_RenderFirstFrame1080p)->Unit(benchmark::kMillisecond);

// One lens of 280 px radius (a pulsar at full pull in a 1080p window) over a filled frame.
static void BM_Lens1080p(benchmark::State& state) {
  auto device = fw::RenderDevice::offscreen(1920, 1080);
  SDL_SetRenderDrawColor(device->sdl(), 100, 50, 20, 255);
  SDL_RenderClear(device->sdl());
  for (auto _ : state) fw::drawLens(*device, 960, 540, 280, 0.75f);
}
BENCHMARK(BM_Lens1080p)->Unit(benchmark::kMillisecond);

// Particle emitters held at their cap (arguments: emitters, cap each), additive sparks as in a
// burst: the per-frame step alone (what a headless run pays) and the step with a 1080p frame.
static std::unique_ptr<fw::Scene> particleScene(int emitters, int cap) {
  fw::Resources::setRoot(std::string(FALLWISE_SOURCE_DIR) + "/assets");
  fw::Screen::setSize(1920, 1080);
  auto s = std::make_unique<fw::Scene>("BenchFx");
  auto* cam = s->createObject("Cam");
  cam->transform().setLocalPosition({0, 0, -10});
  cam->addComponent<fw::Camera>()->orthographicSize = 6;
  for (int i = 0; i < emitters; ++i) {
    auto* go = s->createObject("E" + std::to_string(i));
    go->transform().setLocalPosition({-8 + 16.0f * float(i) / float(std::max(1, emitters - 1)), 0, 0});
    auto* e = go->addComponent<fw::ParticleEmitter>();
    e->sprite = fw::Sprite("sprites/objects/spark.svg");
    e->material.shader = fw::Material::Shader::Additive;
    e->maxParticles = cap;
    e->rate = float(cap) * 4;  // always full: every death is replaced at once
    e->lifetime = {0.3f, 0.8f};
    e->speed = {1, 4};
    e->startSize = {0.1f, 0.25f};
    e->endScale = 0.3f;
    e->spin = {-360, 360};
    e->drag = 0.5f;
    e->emit(cap);
  }
  return s;
}

static void BM_ParticlesAtCapStep(benchmark::State& state) {
  auto scene = particleScene(int(state.range(0)), int(state.range(1)));
  auto emitters = scene->findObjectsOfType<fw::ParticleEmitter>();
  for (auto _ : state) {
    for (auto* e : emitters) e->step(1.0f / 60);
    benchmark::ClobberMemory();
  }
  state.counters["live"] = double(emitters.front()->liveCount() * int(emitters.size()));
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_ParticlesAtCapStep)->Args({1, 256})->Args({4, 256})->Args({8, 512})->Unit(benchmark::kMicrosecond);

static void BM_ParticlesAtCapFrame1080p(benchmark::State& state) {
  auto scene = particleScene(int(state.range(0)), int(state.range(1)));
  auto emitters = scene->findObjectsOfType<fw::ParticleEmitter>();
  auto device = fw::RenderDevice::offscreen(1920, 1080);
  fw::drawScene(*device, *scene, {});
  for (auto _ : state) {
    for (auto* e : emitters) e->step(1.0f / 60);
    fw::drawScene(*device, *scene, {});
  }
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_ParticlesAtCapFrame1080p)->Args({1, 256})->Args({4, 256})->Args({8, 512})->Unit(benchmark::kMillisecond);

// A 1080p frame of level 15 five seconds in, its water pouring at the liquid cap: the level as
// the player sees it (walls, hero, pipes, drains, UI), drawn again and again.
static void BM_FloodFrame1080p(benchmark::State& state) {
  fw::Resources::setRoot(std::string(FALLWISE_SOURCE_DIR) + "/assets");
  std::string error;
  if (!fw::prepareLevelRuns({"L15_Flood"}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  fw::LevelRunSpec spec;
  spec.entry = "L15_Flood";
  spec.frameLimit = 300;
  fw::playLevelRun(spec);
  fw::Scene* scene = fw::Engine::instance().scene();
  if (!scene) {
    state.SkipWithError("no level scene");
    return;
  }
  fw::Screen::setSize(1920, 1080);
  auto device = fw::RenderDevice::offscreen(1920, 1080);
  fw::drawScene(*device, *scene, {});
  for (auto _ : state) fw::drawScene(*device, *scene, {});
  state.counters["liquid"] = fw::LiquidPool::of(*scene).liveCount();
  fw::Engine::instance().reset();
  fw::Screen::setSize(1280, 720);
}
BENCHMARK(BM_FloodFrame1080p)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
