// The conveyor level's cost per frame along its length, with its culling manager and without:
// level 14 played in this process through its recorded solution, each frame timed whole (the
// game thread's processor time), averaged over each five seconds of play. Headless, and again
// drawn off-screen every frame at 1280x720, where hidden sections cost nothing to draw.
//
//   bench_conveyor [--runs N]
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/level_run.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "mechanisms/conveyor.h"
#include "platform/engine/engine.h"
#include "platform/engine/frontend.h"
#include "platform/input/input_script.h"
#include "platform/render/drawable.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "progress/local_settings.h"

namespace {

const char* kEntry = "L14_Conveyor";
constexpr int kBucket = 300;  // frames: five seconds

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Bucket {
  double ms = 0;
  int frames = 0;
  size_t objects = 0, drawables = 0;  // at the bucket's last frame
};

size_t countObjects(fw::GameObject& go) {
  size_t n = go.activeInHierarchy() ? 1 : 0;
  for (fw::Transform* ch : go.transform().children()) n += countObjects(ch->gameObject());
  return n;
}

// One play of the solution; answers the buckets, or none when it did not win.
std::vector<Bucket> play(bool culling, bool draw) {
  using namespace fw;
  LevelRunSpec spec;
  spec.entry = kEntry;
  spec.character = int(fallwise::LocalSettings::PlayerType::Man);
  spec.script = InputScript::load(Resources::path(std::string("solutions/") + kEntry + ".txt"));
  startLevelRun(spec);
  Engine& engine = Engine::instance();
  // Without the manager its items wait for one for ever: everything stays shown.
  if (!culling && fallwise::Conveer::HideUnused::instance) fw::destroy(fallwise::Conveer::HideUnused::instance);
  std::unique_ptr<Frontend> front;
  if (draw) {
    FrontendOptions o;
    o.headless = true;
    o.offscreen = true;
    o.everyFrame = true;
    front = createFrontend(o);
  }
  std::vector<Bucket> out;
  for (int f = 0; f < 3600; ++f) {
    double t0 = cpuMs();
    engine.runFrame();
    if (front) front->render(engine.scene());
    double ms = cpuMs() - t0;
    if (f % kBucket == 0) out.emplace_back();
    out.back().ms += ms;
    ++out.back().frames;
    Scene* s = engine.scene();
    const fallwise::LevelManager* lm = s ? fallwise::LevelSession::of(*s).manager() : nullptr;
    if (!lm || lm->failCalled) return {};
    if (s && (f % kBucket == kBucket - 1 || lm->finishCalled)) {
      size_t n = 0;
      for (Transform* root : s->roots()) n += countObjects(root->gameObject());
      out.back().objects = n;
      if (DrawList* l = s->findService<DrawList>()) out.back().drawables = l->items().size();
    }
    if (lm->finishCalled) break;  // the hero is in the exit
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  fw::Resources::setRoot(std::string(FALLWISE_SOURCE_DIR) + "/assets");
  std::string error;
  if (!fw::prepareLevelRuns({kEntry}, error)) {
    std::fprintf(stderr, "bench_conveyor: %s\n", error.c_str());
    return 2;
  }
  for (bool draw : {false, true}) {
    for (bool culling : {true, false}) {
      // The cheapest of the runs, bucket by bucket: other programs share the machine.
      std::vector<Bucket> best;
      for (int r = 0; r < runs; ++r) {
        std::vector<Bucket> b = play(culling, draw);
        if (b.empty()) {
          std::fprintf(stderr, "bench_conveyor: the solution did not win\n");
          return 1;
        }
        if (best.empty()) best = b;
        for (size_t i = 0; i < b.size() && i < best.size(); ++i)
          if (b[i].ms < best[i].ms) best[i].ms = b[i].ms;
      }
      std::printf("%s, %s culling:\n", draw ? "drawn at 1280x720" : "headless", culling ? "with" : "without");
      for (size_t i = 0; i < best.size(); ++i)
        std::printf("  %3zu-%3zu s  %7.1f us/frame  %4zu active objects  %4zu drawables\n", i * 5, i * 5 + 5,
                    best[i].ms * 1e3 / best[i].frames, best[i].objects, best[i].drawables);
    }
  }
  fw::Engine::instance().reset();
  return 0;
}
