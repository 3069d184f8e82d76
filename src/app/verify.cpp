/*
 * Plays levels in child processes and judges whether their recorded solutions hold up. runVerify
 * picks levels and characters, makes one Row per pair and, when the row's solution can be read,
 * queues its jobs: the solution, jittered copies, an idle run and four single swipes. runAll forks
 * a child per job and returns the outcomes in job order, so a job and its outcome share an index,
 * and the job's row number leads back to its Row. The rows are then printed and, on request,
 * written as JSON.
 */
#include "app/verify.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "app/level_run.h"
#include "app/services.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/node.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "tutorial/solution_files.h"

namespace fw {

namespace {

// The whole length of idle and swipe runs, and the least a solution run gets. At the 60 frames a
// second used for the summary this is 30 s.
constexpr uint64_t kIdleFrames = 1800;
constexpr uint64_t kAfterLastLine = 1200;  // frames a solution gets after its last line to win
constexpr uint64_t kSwipeFrame = 30;
constexpr int kMaxShift = 3;
constexpr int kRobustPercent = 90;
constexpr unsigned kRunSeconds = 120;  // wall-clock guard against a run that never ends

// Steps the caller's state and returns a mixed copy of it, so the same starting state gives the
// same sequence on every machine.
uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Xor and multiply per byte, wrapping at 64 bits. It does not lean on std::hash, whose values may
// differ between libraries, so a seed names the same variants everywhere.
uint64_t hashText(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// True for the same name or for whole trailing path parts: "b" matches "a/b" but not "ab", because
// the character before the match has to be a slash.
bool sceneMatches(const std::string& want, const std::string& scene) {
  if (want == scene) return true;
  return scene.size() > want.size() && scene.compare(scene.size() - want.size(), want.size(), want) == 0 &&
         scene[scene.size() - want.size() - 1] == '/';
}

struct Direction {
  const char* name;
  Vec2 dir;
};
// A swipe job stores its position in this table, and runVerify uses that number again to name the
// winning direction.
const Direction kDirections[] = {{"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};

enum class RunKind { Solution, Variant, Idle, Swipe };

struct Job {
  // An index rather than a pointer, since the vector of rows still grows while jobs are being
  // queued.
  size_t row;
  RunKind kind;
  int index;  // variant number, or the swipe's direction
  LevelRunSpec spec;
};

struct JobOutcome {
  LevelRunResult result;
  bool crashed = false;
};

// One level played by one character. winTime means something only while won is true, so readers
// have to check won first.
struct Row {
  std::string entry;
  int level = 0;
  std::string character;
  std::string solution;  // path under the asset folder
  std::string problem;   // set when the row could not be played at all
  bool won = false;
  double winTime = -1;
  int variants = 0, variantsWon = 0;
  bool idleWins = false;
  std::vector<std::string> swipeWins;
  int crashes = 0;

  // Compared by cross-multiplying, without rounding: of 20 variants 18 wins pass (1800 against
  // 1800) and 17 fail (1700). With no variants asked for, the row counts as robust.
  bool robust() const { return variants == 0 || variantsWon * 100 >= kRobustPercent * variants; }
  bool pass() const { return problem.empty() && crashes == 0 && won && robust() && !idleWins && swipeWins.empty(); }
  // Gives "pass" under the same conditions as pass(), so a new condition has to go into both. A
  // problem hides the other reasons, because such a row was never played.
  std::string verdict() const {
    if (!problem.empty()) return problem;
    std::vector<std::string> why;
    if (!won) why.push_back("solution does not win");
    if (!robust()) why.push_back("robustness under " + std::to_string(kRobustPercent) + " %");
    if (idleWins) why.push_back("idling wins");
    if (!swipeWins.empty()) why.push_back("a single swipe wins");
    if (crashes) why.push_back(std::to_string(crashes) + " run(s) crashed");
    if (why.empty()) return "pass";
    std::string s = "FAIL: ";
    for (size_t i = 0; i < why.size(); ++i) s += (i ? ", " : "") + why[i];
    return s;
  }
};

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask comes first, so a process bound to two cores of a large machine gets two.
  // The count of online cores is only the fallback.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

// The highest frame number found in any segment, not a sum over segments; 0 for a script without
// events.
uint64_t lastFrame(const InputScript& s) {
  uint64_t last = 0;
  for (auto& seg : s.segments)
    for (auto& e : seg.events) last = std::max(last, e.frame);
  return last;
}

// Runs every job, at most `jobs` at once, each in a child forked from this process.
std::vector<JobOutcome> runAll(const std::vector<Job>& all, int jobs) {
  // Indexed by job, so the order in which children finish does not matter.
  std::vector<JobOutcome> out(all.size());
  std::map<pid_t, std::pair<size_t, int>> running;  // pid -> job, read end of its pipe
  size_t next = 0, done = 0;
  bool terminal = isatty(STDERR_FILENO);
  auto progress = [&] {
    if (!terminal) return;
    std::fprintf(stderr, "\rverify: %zu/%zu runs", done, all.size());
    std::fflush(stderr);
  };
  // Text still buffered at a fork is copied into the child and could be printed twice.
  std::cout.flush();
  std::fflush(stdout);
  progress();
  while (done < all.size()) {
    while (next < all.size() && int(running.size()) < jobs) {
      int fds[2];
      // A failed pipe or fork only ends this round of starting. The job stays next in line and is
      // tried again once a running child has ended and given back its resources.
      if (pipe(fds) != 0) break;
      std::fflush(stderr);
      pid_t pid = fork();
      if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        break;
      }
      if (pid == 0) {
        close(fds[0]);
        // Unless handled, the alarm signal kills the child, and the parent then counts the run as
        // crashed.
        alarm(kRunSeconds);
        LevelRunResult r = playLevelRun(all[next].spec);
        // The result travels as raw bytes. That works because parent and child are the same
        // program with the same layout, and it requires LevelRunResult to stay free of pointers
        // and owning members such as strings.
        ssize_t wrote = write(fds[1], &r, sizeof r);
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        _exit(wrote == ssize_t(sizeof r) ? 0 : 3);
      }
      // The parent has to let go of the write end, or reading from a child that died without an
      // answer would block instead of reporting the end of the pipe.
      close(fds[1]);
      running[pid] = {next, fds[0]};
      ++next;
    }
    if (running.empty()) {
      // No child could be started at all: count what is left as crashed rather than spin.
      for (; next < all.size(); ++next, ++done) out[next].crashed = true;
      break;
    }
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto it = running.find(pid);
    // waitpid(-1) reports any child of this process, so one that was not started here is ignored.
    if (it == running.end()) continue;
    auto [job, fd] = it->second;
    running.erase(it);
    LevelRunResult r;
    // The child wrote its answer (far less than a pipe's buffer) before it ended.
    ssize_t got = read(fd, &r, sizeof r);
    close(fd);
    // A result is taken only after a normal exit with status 0 and a complete struct. Death by
    // signal, status 3 and a short read all count as crashes.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == ssize_t(sizeof r)) out[job].result = r;
    else out[job].crashed = true;
    ++done;
    progress();
  }
  // Wipes the progress line so that the table starts on a clean row.
  if (terminal) std::fprintf(stderr, "\r\033[K");
  return out;
}

std::string fixed(double v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

void printTable(const std::vector<Row>& rows, std::ostream& o) {
  std::vector<std::vector<std::string>> cells = {{"level", "hero", "won", "time", "robust", "idle", "single swipe", "result"}};
  for (const Row& r : rows) {
    // Division rounds down, so 17 of 19 shows as 89 %. The shown figure therefore reaches
    // kRobustPercent exactly when robust() holds.
    std::string robust = r.variants ? std::to_string(r.variantsWon * 100 / r.variants) + " % (" + std::to_string(r.variantsWon) + "/" +
                                          std::to_string(r.variants) + ")"
                                    : "-";
    std::string swipes = "loses";
    if (!r.swipeWins.empty()) {
      swipes = "WINS:";
      for (auto& s : r.swipeWins) swipes += " " + s;
    }
    bool played = r.problem.empty();
    cells.push_back({std::to_string(r.level) + " " + r.entry, r.character, played ? (r.won ? "yes" : "NO") : "-",
                     r.won ? fixed(r.winTime, 2) + " s" : "-", played ? robust : "-",
                     played ? (r.idleWins ? "WINS" : "loses") : "-", played ? swipes : "-", r.verdict()});
  }
  // The first pass finds the widest cell per column, the second pads to it plus two spaces. With a
  // column width of 3, "NO" is followed by 3 spaces. The last column is not padded, so lines carry
  // no trailing blanks.
  std::vector<size_t> width(cells[0].size(), 0);
  for (auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
  for (auto& line : cells) {
    std::string text;
    for (size_t c = 0; c < line.size(); ++c) {
      text += line[c];
      if (c + 1 < line.size()) text += std::string(width[c] - line[c].size() + 2, ' ');
    }
    o << text << "\n";
  }
}

fw::Value tableJson(const std::vector<Row>& rows, const VerifyOptions& opts, bool pass) {
  fw::Value j = fw::Value::object();
  j.set("seed", opts.seed);
  j.set("variants", opts.variants);
  j.set("jitterFrames", kMaxShift);
  j.set("pass", pass);
  fw::Value list = fw::Value::list();
  for (const Row& r : rows) {
    fw::Value x = fw::Value::object();
    x.set("level", r.level);
    x.set("entry", r.entry);
    x.set("character", r.character);
    x.set("solution", r.solution);
    x.set("won", r.won);
    x.set("time", r.won ? fw::Value(r.winTime) : fw::Value());
    x.set("variants", r.variants);
    x.set("variantsWon", r.variantsWon);
    // A fraction here, not the table's percentage: 18 of 20 gives 0.9. The cast is needed, as
    // integer division would give 0.
    x.set("robustness", r.variants ? double(r.variantsWon) / r.variants : 1.0);
    x.set("idleWins", r.idleWins);
    fw::Value swipes = fw::Value::list();
    for (const std::string& w : r.swipeWins) swipes.push(w);
    x.set("singleSwipeWins", std::move(swipes));
    x.set("crashes", r.crashes);
    x.set("pass", r.pass());
    x.set("result", r.verdict());
    list.push(std::move(x));
  }
  j.set("rows", std::move(list));
  return j;
}

}  // namespace

// Touch and Release are not counted: jitterScript leaves them at their frames, while idleScript
// removes them by a test of its own.
bool isPlayerMove(const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Swipe || e.kind == ScriptEvent::Kind::Key; }

InputScript jitterScript(const InputScript& script, uint64_t seed, int maxShift) {
  InputScript out = script;
  uint64_t state = seed;
  // With maxShift 3 the span is 7, so the remainder 0..6 less 3 gives a shift of -3..3.
  int span = 2 * std::max(0, maxShift) + 1;
  for (auto& seg : out.segments) {
    auto& ev = seg.events;
    uint64_t floor = 0;  // the frame of the line before, as it now stands
    for (size_t i = 0; i < ev.size(); ++i) {
      if (!isPlayerMove(ev[i])) {
        // A line that does not move still raises the floor, so no later move can slip in front of
        // it.
        floor = std::max(floor, ev[i].frame);
        continue;
      }
      // Only the next fixed line limits a move from above; a following move is pushed along by the
      // floor instead. Take swipes on 10 and 11 and a button on 12, with shifts +3 and -2: the
      // first goes to 13 and is cut to 12, the second goes to 9 and is raised to 12. Their order
      // in the list stays.
      uint64_t ceiling = std::numeric_limits<uint64_t>::max();
      for (size_t k = i + 1; k < ev.size(); ++k)
        if (!isPlayerMove(ev[k])) {
          ceiling = ev[k].frame;
          break;
        }
      long long shift = (long long)(splitmix(state) % uint64_t(span)) - maxShift;
      long long f = (long long)ev[i].frame + shift;
      // Done in signed arithmetic, because an early frame plus a negative shift falls below 0. The
      // floor starts at 0 and brings it back.
      f = std::max<long long>(f, (long long)floor);
      if ((unsigned long long)f > ceiling) f = (long long)ceiling;
      ev[i].frame = uint64_t(f);
      floor = ev[i].frame;
    }
  }
  return out;
}

InputScript idleScript(const InputScript& solution) {
  InputScript out = solution;
  for (auto& seg : out.segments) {
    // Only events are erased. A segment left empty stays in the script, so singleSwipeScript can
    // still find it by its scene.
    std::erase_if(seg.events, [](const ScriptEvent& e) {
      return isPlayerMove(e) || e.kind == ScriptEvent::Kind::Touch || e.kind == ScriptEvent::Kind::Release;
    });
  }
  return out;
}

InputScript singleSwipeScript(const InputScript& solution, const std::string& levelScene, Vec2 dir, uint64_t frame) {
  InputScript out = idleScript(solution);
  if (out.segments.empty()) out.segments.push_back({});
  // The first segment is the fallback when none names the level's scene. Among several matches the
  // first one takes the swipe.
  ScriptSegment* target = &out.segments[0];
  for (auto& seg : out.segments)
    if (!seg.scene.empty() && sceneMatches(seg.scene, levelScene)) {
      target = &seg;
      break;
    }
  ScriptEvent e;
  e.kind = ScriptEvent::Kind::Swipe;
  e.frame = frame;
  e.dir = dir;
  // Places the swipe after events already on the same frame. The binary search relies on the
  // segment being sorted by frame.
  auto at = std::upper_bound(target->events.begin(), target->events.end(), frame,
                             [](uint64_t f, const ScriptEvent& x) { return f < x.frame; });
  target->events.insert(at, e);
  return out;
}

int runVerify(const VerifyOptions& opts) {
  std::string assets = opts.assets.empty() ? defaultAssetsDir() : opts.assets;
  if (!std::filesystem::is_directory(std::filesystem::path(assets) / "scenes")) {
    std::cerr << "fallwise: " << assets << ": not an asset folder (no scenes/ inside)\n";
    return 2;
  }
  // Has to come before the first Resources call below, since those paths are looked up under this
  // root.
  Resources::setRoot(assets);
  using fallwise::LevelCatalogue;
  using fallwise::LocalSettings;

  std::optional<LevelCatalogue> catalogue;
  std::optional<LocalSettings::PersMap> unlock;
  try {
    catalogue = LevelCatalogue::parse(Resources::readText("data/levels.json"), Resources::path("data/levels.json"));
    unlock = fallwise::readCharacterUnlockMap(Resources::readText("data/characters.json"), Resources::path("data/characters.json"));
  } catch (const LoadError& e) {
    std::cerr << "fallwise: " << e.what() << "\n";
    return 2;
  }
  if (!catalogue) {
    std::cerr << "fallwise: " << Resources::path("data/levels.json") << ": no \"LevelsProduction\" array\n";
    return 2;
  }
  if (!unlock) {
    std::cerr << "fallwise: " << Resources::path("data/characters.json") << ": not a JSON object\n";
    return 2;
  }

  // Which levels: the named ones, in catalogue order, else every entry that has a scene.
  std::vector<std::pair<int, std::string>> levels;
  auto hasScene = [](const std::string& e) { return !SceneLoader::resolve(LevelCatalogue::LEVELS_FOLDER + e).empty(); };
  if (opts.entries.empty()) {
    for (int i = 0; i < catalogue->size(); ++i)
      if (auto e = catalogue->entry(i); e && hasScene(*e)) levels.push_back({i, *e});
  } else {
    for (const std::string& named : opts.entries) {
      std::string plain = LevelCatalogue::plainName(named);
      std::optional<int> index;
      // Stops at the first match, so a name listed twice in the catalogue stands for its earlier
      // entry.
      for (int i = 0; i < catalogue->size() && !index; ++i)
        if (catalogue->entry(i) == plain) index = i;
      if (!index) {
        std::cerr << "fallwise: verify: \"" << named << "\" is not an entry of " << Resources::path("data/levels.json") << "\n";
        return 2;
      }
      if (!hasScene(plain)) {
        std::cerr << "fallwise: verify: " << Resources::path("scenes/" + std::string(LevelCatalogue::LEVELS_FOLDER) + plain + ".json")
                  << ": no such scene\n";
        return 2;
      }
      // A level named twice on the command line is played once.
      if (std::find(levels.begin(), levels.end(), std::pair<int, std::string>{*index, plain}) == levels.end())
        levels.push_back({*index, plain});
    }
    std::sort(levels.begin(), levels.end());
  }
  if (levels.empty()) {
    std::cerr << "fallwise: verify: no level with a scene in " << Resources::path("data/levels.json") << "\n";
    return 2;
  }

  // Any character a player has opened may enter any opened level, so every character of the
  // unlock map gets a row for every level.
  std::vector<std::pair<int, std::string>> characters;
  // The order has to follow the numbering of PlayerType, because the position in this array is
  // cast to it and also becomes the character number of the run.
  const std::optional<int>* fields[] = {&unlock->boy, &unlock->girl, &unlock->fat, &unlock->captain};
  for (int pt = 0; pt < 4; ++pt)
    if (*fields[pt]) characters.push_back({pt, enumName(LocalSettings::PlayerType(pt))});

  std::vector<std::string> entryNames;
  for (auto& [i, e] : levels) entryNames.push_back(e);
  std::string error;
  // Runs once in the parent before any fork, so what it sets up in this process's memory is
  // inherited by the children.
  if (!prepareLevelRuns(entryNames, error)) {
    std::cerr << "fallwise: " << error << "\n";
    return 2;
  }

  std::vector<Row> rows;
  std::vector<Job> jobs;
  for (auto& [index, entry] : levels) {
    std::string scene = LevelCatalogue::LEVELS_FOLDER + entry;
    for (auto& [pt, name] : characters) {
      Row row;
      row.entry = entry;
      row.level = index;
      row.character = name;
      row.variants = opts.variants;
      size_t r = rows.size();
      std::optional<std::string> file = fallwise::solutionFile(entry, name);
      InputScript solution;
      if (!file) {
        row.problem = "FAIL: no solution (" + Resources::path("solutions/" + entry + ".txt") + ")";
      } else {
        row.solution = *file;
        try {
          solution = InputScript::parse(Resources::readText(*file), Resources::path(*file));
        } catch (const std::exception& e) {
          row.problem = std::string("FAIL: ") + e.what();
        }
      }
      rows.push_back(row);
      // The row stays in the table and fails the whole run, but gets no jobs.
      if (!rows.back().problem.empty()) continue;

      // Named captures: clang before 16 cannot capture the loops' structured bindings by name.
      auto add = [&, &entry = entry, pt = pt](RunKind kind, int i, InputScript script, uint64_t limit) {
        LevelRunSpec spec;
        spec.entry = entry;
        spec.character = pt;
        spec.script = std::move(script);
        spec.frameLimit = limit;
        jobs.push_back({r, kind, i, std::move(spec)});
      };
      // A last line on frame 900 gives a limit of 2100; one on frame 400 would give 1600 and is
      // raised to 1800.
      uint64_t limit = std::max(kIdleFrames, lastFrame(solution) + kAfterLastLine);
      add(RunKind::Solution, 0, solution, limit);
      // Built from the level and character names, not from their positions, so adding or removing
      // levels leaves the jitter of the others unchanged.
      uint64_t base = hashText(entry + "." + name) ^ (opts.seed * 0x9e3779b97f4a7c15ull);
      for (int v = 0; v < opts.variants; ++v) {
        // A copy, because splitmix changes its argument. Variant v depends only on base + v, so
        // asking for more variants keeps the earlier ones identical.
        uint64_t s = base + uint64_t(v);
        add(RunKind::Variant, v, jitterScript(solution, splitmix(s), kMaxShift), limit);
      }
      add(RunKind::Idle, 0, idleScript(solution), kIdleFrames);
      for (int d = 0; d < 4; ++d)
        add(RunKind::Swipe, d, singleSwipeScript(solution, scene, kDirections[d].dir, kSwipeFrame), kIdleFrames);
    }
  }

  std::vector<JobOutcome> outcomes = runAll(jobs, opts.jobs > 0 ? opts.jobs : usableCores());
  uint64_t frames = 0;
  for (size_t k = 0; k < jobs.size(); ++k) {
    frames += outcomes[k].result.frames;
    Row& row = rows[jobs[k].row];
    const JobOutcome& o = outcomes[k];
    if (o.crashed) ++row.crashes;
    // A crashed run never counts as a win. A crashed variant thus lowers the robustness and also
    // fails the row through crashes.
    bool won = !o.crashed && o.result.won;
    switch (jobs[k].kind) {
      case RunKind::Solution:
        row.won = won;
        row.winTime = o.result.winTime;
        break;
      case RunKind::Variant: row.variantsWon += won ? 1 : 0; break;
      case RunKind::Idle: row.idleWins = won; break;
      case RunKind::Swipe:
        if (won) row.swipeWins.push_back(kDirections[jobs[k].index].name);
        break;
    }
  }

  bool pass = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.pass(); });
  printTable(rows, std::cout);
  size_t failed = size_t(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return !r.pass(); }));
  std::cout << (pass ? "verify: every row passed" : "verify: " + std::to_string(failed) + " of " + std::to_string(rows.size()) + " rows failed")
            << " (" << jobs.size() << " runs, " << fixed(double(frames) / 60.0, 0) << " s of play)\n";
  std::cout.flush();

  if (!opts.json.empty()) {
    std::ofstream out(opts.json);
    out << tableJson(rows, opts, pass).dump(1) << "\n";
    // Also catches a file that could not be opened, as the stream has been in a failed state since
    // then. The answer is 2 even when every row passed.
    if (!out) {
      std::cerr << "fallwise: " << opts.json << ": cannot write the table\n";
      return 2;
    }
  }
  return pass ? 0 : 1;
}

}  // namespace fw
