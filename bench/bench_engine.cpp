// One engine frame with 1,000 updating objects and 1,000 waiting tasks, and loading a scene of
// 500 objects from its file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/type_info.h"
#include "platform/time/time.h"

namespace {

// Measures two engine costs with Google Benchmark: running a frame over a busy scene, and building
// a scene from JSON. Both use Spinner, which turns its object each update; the frame benchmark
// also starts its endless task, while the load benchmark reaches the class through its registered
// name.
class Spinner : public fw::Component {
  FW_COMPONENT(Spinner)
 public:
  float speed = 90;
  void update() override {
    auto& t = transform();
    t.setLocalRotation(t.localRotation() + speed * fw::Time::deltaTime());
  }
  fw::Task sleeper() {
    // Looping back to a new wait means the task never finishes, however many frames the benchmark
    // runs.
    for (;;) co_await fw::wait(1000.0);
  }
};

}  // namespace

// The scene text below relies on this name and field key.
FW_REGISTER(Spinner, fw::Component) { t.field("speed", &Spinner::speed); }

static void BM_FrameThousandObjectsAndTasks(benchmark::State& state) {
  auto& e = fw::Engine::instance();
  e.reset();
  e.setScene(std::make_unique<fw::Scene>("Bench"));
  fw::Scene& s = *e.scene();
  for (int i = 0; i < 1000; ++i) {
    auto* go = s.createObject("O" + std::to_string(i));
    auto* sp = go->addComponent<Spinner>();
    sp->startTask(sp->sleeper());
  }
  // One frame runs untimed, keeping first-frame work out of the result.
  e.runFrame();
  for (auto _ : state) e.runFrame();
  state.counters["objects"] = double(s.objectCount());
  state.counters["tasks"] = double(s.tasks().count());
  e.reset();
}
BENCHMARK(BM_FrameThousandObjectsAndTasks)->Unit(benchmark::kMicrosecond);

static void BM_LoadSceneOf500Objects(benchmark::State& state) {
  std::ostringstream text;
  text << "{\"version\": 1, \"objects\": [";
  for (int i = 0; i < 500; ++i) {
    if (i) text << ",";
    // Every tenth object gets a child, 50 in all; i = 10 gives position [10, 3], speed 10 and a
    // Kid.
    text << "{\"name\": \"O" << i << "\", \"position\": [" << i << ", " << (i % 7) << "], \"rotation\": " << i
         << ", \"components\": [{\"type\": \"Spinner\", \"speed\": " << i << "}]"
         << (i % 10 == 0 ? ", \"children\": [{\"name\": \"Kid\"}]" : "") << "}";
  }
  text << "]}";
  char dir[] = "/tmp/fallwise-bench-XXXXXX";
  std::string root = mkdtemp(dir);
  std::filesystem::create_directories(root + "/scenes");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // loading.
  std::ofstream(root + "/scenes/Bench500.json") << text.str();
  fw::Resources::setRoot(root);
  for (auto _ : state) {
    auto scene = fw::SceneLoader::load("Bench500");
    benchmark::DoNotOptimize(scene.get());
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadSceneOf500Objects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
