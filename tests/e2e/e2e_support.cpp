/*
 * Turns a level solution into an input script, runs the game as a child process and picks its log
 * apart. The script helpers read text through lines(), strip comments and treat a scene line as
 * the start of a new segment whose frame numbers begin again. The log helpers match fixed line
 * prefixes. Nothing is shared between calls, but a pid from spawnGame stays the caller's to reap,
 * even after waitUntil has seen the process end.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace e2e {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> sceneLines(const std::string& log) {
  std::vector<std::string> out;
  for (auto& l : lines(log))
    if (l.rfind("SCENE ", 0) == 0) out.push_back(l.substr(6));
  return out;
}

std::vector<std::string> sceneSection(const std::string& log, const std::string& scene) {
  std::vector<std::string> out;
  bool in = false;
  for (auto& l : lines(log)) {
    if (l.rfind("SCENE ", 0) == 0) {
      // Any later scene line ends the section, even one naming the same scene, so only the first
      // visit is returned.
      if (in) break;
      in = l.substr(6) == scene;
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

bool inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want) {
  size_t i = 0;
  // One greedy pass: each line of `have` can satisfy one wanted entry, so wanting {A, A} needs two
  // A lines.
  for (auto& h : have)
    if (i < want.size() && h == want[i]) ++i;
  return i == want.size();
}

std::vector<std::string> failedPresses(const std::string& log, const std::string& except) {
  std::vector<std::string> out;
  for (auto& l : lines(log))
    if (l.rfind("INPUT press \"", 0) == 0 && l.find("no such button") != std::string::npos &&
        l.rfind("INPUT press \"" + except + "\"", 0) != 0)
      out.push_back(l);
  return out;
}

namespace {

std::string withoutComment(std::string l) {
  if (size_t h = l.find('#'); h != std::string::npos) l.resize(h);
  size_t b = l.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : l.substr(b);
}

bool isSceneLine(const std::string& l) { return l.rfind("scene", 0) == 0 && (l.size() == 5 || l[5] == ' '); }

}  // namespace

std::string levelSolution(const std::string& assets, const std::string& entry) {
  std::string text = fwtest::readFile(assets + "/solutions/" + entry + ".txt");
  if (text.empty()) return {};
  if (text.back() != '\n') text += '\n';
  for (auto& raw : lines(text)) {
    std::string l = withoutComment(raw);
    if (l.empty()) continue;
    if (isSceneLine(l)) return text;
    // Only the first line with content decides; a scene line further down does not count as a
    // leading one.
    break;
  }
  return "scene LevelsProduction/" + entry + "\n" + text;
}

std::string repeated(const std::string& event, int first, int every, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::to_string(first + i * every) + " " + event + "\n";
  return out;
}

std::string winThenNext(const std::string& solution) {
  // With a last event at frame 200 the presses fall on 230, 245 and so on up to 2015.
  return solution + repeated("press Next", lastFrame(solution) + 30, 15, 120);
}

int lastFrame(const std::string& script) {
  int last = 0;
  for (auto& raw : lines(script)) {
    std::string l = withoutComment(raw);
    if (l.empty()) continue;
    if (isSceneLine(l)) {
      last = 0;
      continue;
    }
    try {
      // stoi reads just the leading number, 120 from "120 press Next"; a line without one throws
      // and is skipped.
      last = std::max(last, std::stoi(l));
    } catch (const std::exception&) {
    }
  }
  return last;
}

pid_t spawnGame(const std::vector<std::string>& args, const std::string& outFile, const std::vector<std::string>& env) {
  std::vector<std::string> all = {FALLWISE_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings' own buffers, so `all` must not change from here until the
  // spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Runs after the open, so that stderr joins the file rather than the parent's stdout.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<std::string> envText(env);
  for (char** e = environ; *e; ++e) envText.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

bool waitUntil(const std::function<bool()>& done, pid_t pid, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    siginfo_t info{};
    // WNOWAIT leaves the exit status for the caller's waitpid. The last check catches output
    // written between the previous poll and the exit.
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return done();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

}  // namespace e2e
