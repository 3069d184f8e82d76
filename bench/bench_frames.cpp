// Frame times of the real game, headless but drawing every frame off-screen in the software
// renderer: a scripted run from the start scene through the opening comic, level 0 played by
// its solution, the win, the win menu, the loading screen and level 1. Each frame is timed
// whole (input, scene switch, physics, updates, tasks, drawing), so a transition's cost shows
// in the frame it falls on.
//
//   bench_frames [--size WxH]... [--next-frames N] [--transitions N] [--wall] [--trace FILE]
//
// Without --size it runs at 1280x720 and 1920x1080. --transitions N runs instead a loop of N
// level-to-level transitions through the loading screen (at 1280x720 unless --size) and reports the heap after each tenth.
// --trace FILE writes every frame (size, index, ms, scene, whether it is the scene's first, and
// when it began on the monotonic clock in ms, as `perf record -k CLOCK_MONOTONIC` stamps samples) to FILE.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/engine/engine.h"
#include "ui/load_scene.h"
#include "platform/scene/scene.h"

namespace {

namespace fs = std::filesystem;

// The game thread's own processor time by default: several programs share the machine, and
// waiting for a core is not the game's cost. --wall measures the wall clock instead.
double nowMs(bool wall) {
  timespec t{};
  clock_gettime(wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

enum class Part { Start, Comic, Play, Won, WinMenu, Loading, Other };
const char* partName(Part p) {
  switch (p) {
    case Part::Start: return "start scene";
    case Part::Comic: return "comic";
    case Part::Play: return "level play";
    case Part::Won: return "win (before menu)";
    case Part::WinMenu: return "win menu";
    case Part::Loading: return "loading screen";
    case Part::Other: return "other";
  }
  return "?";
}

struct Frame {
  double ms;
  Part part;
  int level;  // 0 first level, 1 the next, -1 none
  bool first; // the first frame of its scene
  std::string scene;
  double at = 0;  // when it began, on the monotonic clock (ms), to line the trace up with a profile
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int lastFrame(const std::string& script) {
  int last = 0;
  std::istringstream in(script);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("scene ", 0) == 0) last = 0;
    else if (!l.empty() && std::isdigit((unsigned char)l[0])) last = std::max(last, std::stoi(l));
  }
  return last;
}

std::string repeated(const std::string& event, int first, int every, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::to_string(first + i * every) + " " + event + "\n";
  return out;
}

// Play, the comic tapped through, level 0's solution, two seconds of the win menu, Next.
std::string runScript(const std::string& assets) {
  std::string solution = readFile(assets + "/solutions/L00_FirstFall.txt");
  std::string s = "60 press Play\nscene Comics/Intro\n" + repeated("key Space", 30, 30, 60);
  s += solution;
  // The win menu opens a second after the exit is reached; let it show for two more.
  s += repeated("press Next", lastFrame(solution) + 300, 15, 60);
  return s;
}

struct Options {
  std::vector<std::pair<int, int>> sizes;
  int nextFrames = 240;
  int transitions = 0;
  bool wall = false;
  std::string trace;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(std::min<double>(double(v.size() - 1), std::ceil(p * double(v.size())) - 1));
  return v[i];
}

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// One run in a process of its own (the game's state is process-wide); frames come back over a pipe.
std::vector<Frame> timedRun(const Options& o, int w, int h, const std::string& assets, std::vector<size_t>* heap) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);  // the child must not print the parent's buffered lines again
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char dir[] = "/tmp/fallwise-frames-XXXXXX";
    std::string data = mkdtemp(dir);
    std::string script = data + "/run.txt";
    if (o.transitions > 0) {
      std::string s = "scene LevelsProduction/L00_FirstFall\n";
      std::ofstream(script) << s;
    } else {
      std::ofstream(script) << runScript(assets);
    }
    fw::CommandLine cl;
    cl.headless = true;
    cl.drawEveryFrame = true;
    cl.width = w;
    cl.height = h;
    cl.sizeGiven = true;
    cl.noStats = true;
    cl.assets = assets;
    cl.dataDir = data + "/data";
    cl.input = script;
    cl.frames = 60 * 60 * 10;
    if (o.transitions > 0) cl.scene = "L00_FirstFall";

    fw::Engine& e = fw::Engine::instance();
    // The record is made room for up front and names its scenes from a small table, so that
    // the heap measured in the transition loop is the game's, not this record's.
    struct Timed {
      double ms;
      Part part;
      int level;
      bool first;
      const std::string* scene;
      double at;
    };
    std::vector<Timed> frames;
    frames.reserve(size_t(cl.frames) + 1);
    std::set<std::string> sceneNames;
    double last = -1, lastAt = 0;
    int level = -1, restarts = 0, nextFramesLeft = o.nextFrames;
    std::string lastLevel;
    bool sceneStarted = false;
    std::vector<size_t> heapAt;
    e.onSceneStarted.push_back([&](const std::string& name) {
      sceneStarted = true;
      if (name.rfind("LevelsProduction/", 0) == 0) {
        if (name != lastLevel) ++level;
        lastLevel = name;
        if (o.transitions > 0) {
          if (restarts % 10 == 0) heapAt.push_back(mallinfo2().uordblks);
          if (restarts++ >= o.transitions) e.quit(0);
        }
      }
    });
    e.addHook(fw::Phase::Input, [&](fw::Scene* s) {
      double now = nowMs(o.wall), nowAt = nowMs(true);
      if (last >= 0 && s) {
        const std::string& n = *sceneNames.insert(s->name()).first;
        Timed f{now - last, Part::Other, -1, sceneStarted, &n, lastAt};
        if (n == "Start") f.part = Part::Start;
        else if (n.rfind("Comics/", 0) == 0) f.part = Part::Comic;
        else if (n == "LoadScene") f.part = Part::Loading;
        else if (n.rfind("LevelsProduction/", 0) == 0) {
          f.level = level;
          const fallwise::LevelManager* lm = fallwise::LevelSession::of(*s).manager();
          f.part = !lm || !lm->finishCalled ? Part::Play : lm->winCalled ? Part::WinMenu : Part::Won;
          if (level >= 1 && o.transitions == 0 && --nextFramesLeft <= 0) e.quit(0);
        }
        frames.push_back(f);
        sceneStarted = false;
      }
      last = now;
      lastAt = nowAt;
    });
    // In the transition loop, each level is left for itself through the loading screen.
    if (o.transitions > 0) {
      e.addHook(fw::Phase::AfterSwitch, [&](fw::Scene* s) {
        if (s && s->name() == "LevelsProduction/L00_FirstFall" && e.sceneFrame() == 30) {
          fallwise::LoadScene::load(s->name());
        }
      });
    }
    int status = fw::runApp(cl);
    std::string out;
    for (const Timed& f : frames)
      out += std::to_string(f.ms) + " " + std::to_string(int(f.part)) + " " + std::to_string(f.level) + " " +
             (f.first ? "1 " : "0 ") + std::to_string(f.at) + " " + *f.scene + "\n";
    for (size_t b : heapAt) out += "heap " + std::to_string(b) + "\n";
    for (size_t i = 0; i < out.size();) {
      ssize_t n = write(fds[1], out.data() + i, out.size() - i);
      if (n <= 0) break;
      i += size_t(n);
    }
    close(fds[1]);
    fs::remove_all(data);
    std::fflush(nullptr);
    _exit(status);
  }
  close(fds[1]);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::cerr << "bench_frames: the run ended with status " << st << "\n";
  std::vector<Frame> frames;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream ls(l);
    if (l.rfind("heap ", 0) == 0) {
      std::string word;
      size_t b = 0;
      ls >> word >> b;
      if (heap) heap->push_back(b);
      continue;
    }
    Frame f{};
    int part = 0, first = 0;
    ls >> f.ms >> part >> f.level >> first >> f.at >> f.scene;
    f.part = Part(part);
    f.first = first != 0;
    frames.push_back(f);
  }
  return frames;
}

void report(const std::vector<Frame>& frames, int w, int h) {
  std::vector<double> all;
  const Frame* worst = nullptr;
  for (const Frame& f : frames) {
    all.push_back(f.ms);
    if (!worst || f.ms > worst->ms) worst = &f;
  }
  std::printf("\n%dx%d: %zu frames, longest %.2f ms (%s, %s%s), 99th percentile %.2f ms, median %.2f ms\n", w, h,
              frames.size(), worst ? worst->ms : 0.0, worst ? worst->scene.c_str() : "-",
              worst ? partName(worst->part) : "-", worst && worst->first ? ", its first frame" : "",
              percentile(all, 0.99), median(all));
  std::printf("  %-22s %7s %9s %9s %9s %11s\n", "part", "frames", "median", "p99", "longest", "first frame");
  for (int p = 0; p <= int(Part::Other); ++p)
    for (int lvl : {-1, 0, 1}) {
      std::vector<double> v;
      double first = -1;
      for (const Frame& f : frames)
        if (int(f.part) == p && f.level == lvl) {
          v.push_back(f.ms);
          if (f.first) first = f.ms;
        }
      if (v.empty()) continue;
      std::string name = partName(Part(p));
      if (lvl >= 0) name += lvl == 0 ? " (level 0)" : " (level 1)";
      char firstText[32] = "";
      if (first >= 0) std::snprintf(firstText, sizeof firstText, "%.2f", first);
      std::printf("  %-22s %7zu %9.2f %9.2f %9.2f %11s\n", name.c_str(), v.size(), median(v), percentile(v, 0.99),
                  *std::max_element(v.begin(), v.end()), firstText);
    }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "bench_frames: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--size") {
      int w = 0, h = 0;
      if (std::sscanf(value().c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240) {
        std::cerr << "bench_frames: --size wants WxH\n";
        return 2;
      }
      o.sizes.emplace_back(w, h);
    } else if (a == "--next-frames") {
      o.nextFrames = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--wall") {
      o.wall = true;
    } else if (a == "--trace") {
      o.trace = value();
    } else if (a == "--transitions") {
      o.transitions = std::max(1, std::atoi(value().c_str()));
    } else {
      std::cerr << "usage: bench_frames [--size WxH]... [--next-frames N] [--transitions N] [--wall] [--trace FILE]\n";
      return 2;
    }
  }
  if (o.sizes.empty()) o.sizes = o.transitions > 0 ? std::vector<std::pair<int, int>>{{1280, 720}} : std::vector<std::pair<int, int>>{{1280, 720}, {1920, 1080}};
  std::string assets = std::string(FALLWISE_SOURCE_DIR) + "/assets";
  std::ofstream trace;
  if (!o.trace.empty()) {
    trace.open(o.trace);
    if (!trace) {
      std::cerr << "bench_frames: " << o.trace << ": cannot write the trace\n";
      return 2;
    }
  }
  for (auto [w, h] : o.sizes) {
    std::vector<size_t> heap;
    std::vector<Frame> frames = timedRun(o, w, h, assets, &heap);
    if (frames.empty()) {
      std::cerr << "bench_frames: no frames came back\n";
      return 1;
    }
    report(frames, w, h);
    for (size_t i = 0; trace && i < frames.size(); ++i)
      trace << w << "x" << h << " " << i << " " << frames[i].ms << " " << frames[i].scene << (frames[i].first ? " first" : "") << " at "
            << std::fixed << frames[i].at << std::defaultfloat << "\n";
    if (!heap.empty()) {
      std::printf("  heap in use at level starts (every tenth transition):");
      for (size_t b : heap) std::printf(" %.1f", double(b) / (1 << 20));
      std::printf(" MiB\n");
    }
  }
  return 0;
}
