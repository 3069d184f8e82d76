// Frame times of a boss fight played by its shipped solution, headless: each frame timed whole
// (input, physics, updates, tasks and, unless --no-draw, drawing off-screen in the software
// renderer), with the live bullets and particles counted on it. Reports the whole fight and the
// busiest second (the 60 frames with the most bullets and particles alive). The run stops when
// the level is won or lost.
//
//   bench_boss_fight [ENTRY] [--size WxH] [--no-draw] [--wall]
//
// ENTRY defaults to L13_TheSpitter; its solution is assets/solutions/ENTRY.txt.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "bosses/boss1.h"
#include "core/level_session.h"
#include "platform/engine/engine.h"
#include "platform/fx/particle_emitter.h"
#include "platform/scene/scene.h"

namespace {

double nowMs(bool wall) {
  timespec t{};
  clock_gettime(wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Frame {
  double ms;
  int bullets;
  int particles;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(std::min<double>(double(v.size() - 1), std::ceil(p * double(v.size())) - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string entry = "L13_TheSpitter";
  int w = 1280, h = 720;
  bool draw = true, wall = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 320 || h < 240) {
        std::fprintf(stderr, "bench_boss_fight: --size wants WxH, e.g. 1280x720\n");
        return 2;
      }
    } else if (a == "--no-draw") draw = false;
    else if (a == "--wall") wall = true;
    else if (!a.empty() && a[0] != '-') entry = a;
    else {
      std::fprintf(stderr, "usage: bench_boss_fight [ENTRY] [--size WxH] [--no-draw] [--wall]\n");
      return 2;
    }
  }
  std::string assets = std::string(FALLWISE_SOURCE_DIR) + "/assets";
  std::string solution = assets + "/solutions/" + entry + ".txt";
  if (!std::filesystem::exists(solution)) {
    std::fprintf(stderr, "bench_boss_fight: %s: no such solution\n", solution.c_str());
    return 2;
  }
  char dir[] = "/tmp/fallwise-boss-XXXXXX";
  if (!mkdtemp(dir)) return 2;

  fw::CommandLine cl;
  cl.headless = true;
  cl.drawEveryFrame = draw;
  cl.width = w;
  cl.height = h;
  cl.sizeGiven = true;
  cl.noStats = true;
  cl.assets = assets;
  cl.dataDir = std::string(dir) + "/data";
  cl.input = solution;
  cl.scene = entry;
  cl.frames = 60 * 40;

  fw::Engine& e = fw::Engine::instance();
  std::vector<Frame> frames;
  double last = -1;
  bool inLevel = false;
  e.addHook(fw::Phase::Input, [&](fw::Scene* s) {
    double now = nowMs(wall);
    if (last >= 0 && inLevel && s) {
      int bullets = int(s->findObjectsOfType<fallwise::Boss1Bullet>().size());
      int particles = 0;
      for (auto* p : s->findObjectsOfType<fw::ParticleEmitter>()) particles += p->liveCount();
      frames.push_back({now - last, bullets, particles});
    }
    inLevel = s && s->name() == "LevelsProduction/" + entry;
    // The fight ends with the level: the win or fail flows are not its cost.
    if (inLevel && fallwise::LevelSession::of(*s).outcome() != fallwise::LevelSession::Outcome::Playing) e.quit(0);
    last = nowMs(wall);  // the counting above is not the game's cost
  });
  int status = fw::runApp(cl);
  std::filesystem::remove_all(dir);
  if (frames.size() < 60) {
    std::fprintf(stderr, "bench_boss_fight: the run ended after %zu level frames (status %d)\n", frames.size(), status);
    return 1;
  }

  std::vector<double> all;
  for (const Frame& f : frames) all.push_back(f.ms);
  size_t best = 0;
  long bestLoad = -1;
  for (size_t i = 0; i + 60 <= frames.size(); ++i) {
    long load = 0;
    for (size_t k = i; k < i + 60; ++k) load += frames[k].bullets * 100 + frames[k].particles;
    if (load > bestLoad) bestLoad = load, best = i;
  }
  std::vector<double> busy;
  int maxBullets = 0, maxParticles = 0;
  for (size_t k = best; k < best + 60; ++k) {
    busy.push_back(frames[k].ms);
    maxBullets = std::max(maxBullets, frames[k].bullets);
    maxParticles = std::max(maxParticles, frames[k].particles);
  }
  std::printf("%s at %dx%d%s (%s time): %zu frames, median %.3f ms, p99 %.3f ms, longest %.3f ms\n", entry.c_str(), w, h,
              draw ? ", drawn off-screen" : ", not drawn", wall ? "wall" : "thread", frames.size(), percentile(all, 0.5),
              percentile(all, 0.99), percentile(all, 1.0));
  std::printf("busiest second (frames %zu-%zu: up to %d bullets, %d particles): median %.3f ms, p99 %.3f ms, longest %.3f ms\n",
              best, best + 59, maxBullets, maxParticles, percentile(busy, 0.5), percentile(busy, 0.99),
              percentile(busy, 1.0));
  return 0;
}
