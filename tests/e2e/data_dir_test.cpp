// The data directory in every state a player's machine can leave it: a file, read-only, a full
// disk, the store held by another running copy. Each time the real program says so in one line,
// plays on with the progress it could read, and leaves the stored progress whole, so a later run
// with a sound directory has everything. Read-only mounts and a tiny disk are made in a private
// mount namespace (unshare); where the machine allows none, those cases are skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/e2e_support.h"
#include "platform/http/local_http_server.h"
#include "platform/storage/kv_store.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using e2e::kFirst;
using e2e::kSecond;
const std::string kWonFirst = "0:0.1,1.1";         // level 0 won: levels 0 and 1 open
const std::string kWonSecond = "0:0.1,1.1,2.1";  // and level 1 won

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

fwtest::RunResult runShell(const std::string& script) {
  fwtest::RunResult r;
  FILE* p = popen(("timeout 120 sh -c " + quote(script) + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Whether this machine lets us make private mounts.
bool canUnshare() {
  static const bool ok = runShell("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /tmp' && echo yes").output ==
                         "yes\n";
  return ok;
}

Lines storeLines(const std::string& output) {
  Lines out;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);)
    if (l.find("STORE:") != std::string::npos) out.push_back(l.rfind("fallwise: ", 0) == 0 ? l.substr(10) : l);
  return out;
}

bool hasBrokenFile(const std::string& dir) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find(".broken-") != std::string::npos) return true;
  return false;
}

std::string zonesIn(const std::string& dir) {
  fw::KeyValueStore store;
  if (!store.open(dir)) return "<unreadable>";
  return store.getString("zones", "<none>");
}

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stats_ = "http://127.0.0.1:" + std::to_string(fwtest::LocalHttpServer::closedPort()) + "/";
    for (auto [entry, file] : {std::pair{"L00_FirstFall", "win0.txt"}, std::pair{"L01_Upside", "win1.txt"}}) {
      std::string s = e2e::levelSolution(fwtest::assetsDir(), entry);
      ASSERT_FALSE(s.empty()) << entry;
      std::ofstream(tmp_.file(file)) << s;
    }
    // Level 2 of the menu (catalogue level 1) pressed: it opens only when level 0 was won.
    std::ofstream(tmp_.file("menu.txt")) << "scene LevelMenu\n10 press 2\n";
  }
  // The program's command line (quoted for a shell) for one run.
  std::string game(const std::string& data, const std::string& scene, const std::string& script,
                   const std::string& log, int frames = 1500) const {
    std::string cmd = quote(FALLWISE_BINARY);
    for (const std::string& a : {std::string("--headless"), std::string("--data-dir"), data, std::string("--log"), log,
                                 std::string("--frames"), std::to_string(frames), std::string("--input"), script,
                                 std::string("--stats-url"), stats_, std::string("--scene"), scene})
      cmd += " " + quote(a);
    return cmd;
  }
  // A data directory in which level 0 has been won.
  std::string wonFirst(const std::string& name) {
    std::string data = tmp_.file(name);
    auto r = runShell(game(data, kFirst, tmp_.file("win0.txt"), tmp_.file(name + "-log.txt")));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(zonesIn(data), kWonFirst);
    return data;
  }
  bool logHas(const std::string& log, const std::string& line) const {
    std::istringstream in(fwtest::readFile(log));
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }
  fwtest::TempDir tmp_;
  std::string stats_;
};

TEST_F(DataDirTest, AFileWhereTheDirectoryShouldBeIsNamedOnceAndTheGamePlaysOn) {
  const std::string file = tmp_.file("not-a-dir");
  std::ofstream(file) << "keep me";
  const std::string log = tmp_.file("log.txt");
  auto r = runShell(game(file, kFirst, tmp_.file("win0.txt"), log));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(storeLines(r.output),
            Lines{"STORE: data directory " + file + " is not a directory; progress is kept in memory only"});
  EXPECT_TRUE(logHas(log, "STAT FINISH 0")) << fwtest::readFile(log);
  EXPECT_EQ(fwtest::readFile(file), "keep me");
}

TEST_F(DataDirTest, AReadOnlyDirectoryShowsWhatIsStoredAndKeepsIt) {
  if (!canUnshare()) GTEST_SKIP() << "no private mounts on this machine (unshare -rm)";
  const std::string data = wonFirst("data");
  const std::string before = fwtest::readFile(data + "/progress.db");
  const std::string log = tmp_.file("log.txt");
  // The directory bound read-only onto itself, then level 1 entered from the menu and won.
  std::ofstream(tmp_.file("menu_win.txt")) << "scene LevelMenu\n10 press 2\n" << fwtest::readFile(tmp_.file("win1.txt"));
  auto r = runShell("unshare -rm sh -c " +
                    quote("mount --bind " + quote(data) + " " + quote(data) + " && mount -o remount,bind,ro " +
                          quote(data) + " && exec " + game(data, "LevelMenu", tmp_.file("menu_win.txt"), log)));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(storeLines(r.output), Lines{"STORE: " + data + "/progress.db is read-only; progress will not be saved"})
      << r.output;
  EXPECT_EQ(e2e::sceneLines(fwtest::readFile(log)), (Lines{"Start", "LevelMenu", "LoadScene", kSecond}));
  EXPECT_TRUE(logHas(log, "STAT FINISH 1")) << fwtest::readFile(log);
  EXPECT_EQ(fwtest::readFile(data + "/progress.db"), before);
  // Writable again: everything stored is there and the next win is saved.
  r = runShell(game(data, kSecond, tmp_.file("win1.txt"), tmp_.file("log2.txt")));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(storeLines(r.output), Lines{});
  EXPECT_EQ(zonesIn(data), kWonSecond);
}

TEST_F(DataDirTest, AFullDiskFailsTheSaveOnceAndLosesNothing) {
  if (!canUnshare()) GTEST_SKIP() << "no private mounts on this machine (unshare -rm)";
  const std::string data = wonFirst("data");
  const std::string disk = tmp_.file("disk"), out = tmp_.file("after");
  fs::create_directories(disk);
  fs::create_directories(out);
  const std::string log = tmp_.file("log.txt");
  // A 64 KiB disk holding the store and a filler that takes every free block; level 1 won
  // there; the file then copied out as the disk left it.
  auto r = runShell("unshare -rm sh -c " +
                    quote("mount -t tmpfs -o size=64k tmpfs " + quote(disk) + " && cp " + quote(data) +
                          "/progress.db " + quote(disk) + "/ && (dd if=/dev/zero of=" + quote(disk) +
                          "/filler bs=1k 2>/dev/null; true) && " +
                          game(disk, kSecond, tmp_.file("win1.txt"), log) + "; st=$?; cp " + quote(disk) +
                          "/progress.db " + quote(out) + "/ && ls " + quote(disk) + " && exit $st"));
  EXPECT_EQ(r.status, 0) << r.output;
  Lines store = storeLines(r.output);
  ASSERT_EQ(store.size(), 1u) << r.output;
  EXPECT_NE(store[0].find("saving progress to " + disk + "/progress.db failed"), std::string::npos) << store[0];
  EXPECT_TRUE(logHas(log, "STAT FINISH 1")) << fwtest::readFile(log);
  EXPECT_EQ(r.output.find("progress.db-journal"), std::string::npos) << "a journal was left behind: " << r.output;
  // What the full disk held is the progress from before, whole; a sound directory keeps it.
  EXPECT_EQ(zonesIn(out), kWonFirst);
  EXPECT_FALSE(hasBrokenFile(out));
  r = runShell(game(out, "LevelMenu", tmp_.file("menu.txt"), tmp_.file("log2.txt"), 600));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(e2e::sceneLines(fwtest::readFile(tmp_.file("log2.txt"))), (Lines{"Start", "LevelMenu", "LoadScene", kSecond}));
}

TEST_F(DataDirTest, ASecondRunningCopyShowsTheProgressButNeverWritesIt) {
  const std::string data = wonFirst("data");
  const std::string log1 = tmp_.file("log1.txt");
  // The first copy sits paused in level 0 until it is stopped.
  std::ofstream(tmp_.file("idle.txt")) << "scene " << kFirst << "\n20 key Escape\n";
  pid_t first = e2e::spawnGame({"--headless", "--data-dir", data, "--log", log1, "--frames", "100000000", "--input",
                                tmp_.file("idle.txt"), "--stats-url", stats_, "--scene", kFirst},
                               tmp_.file("out1.txt"));
  ASSERT_GT(first, 0);
  ASSERT_TRUE(e2e::waitUntil([&] { return logHas(log1, "SCENE " + kFirst); }, first, 30)) << fwtest::readFile(log1);

  // The second copy reads the stored progress (level 1 is open in its menu) and wins level 1.
  const std::string log2 = tmp_.file("log2.txt");
  std::ofstream(tmp_.file("menu_win.txt")) << "scene LevelMenu\n10 press 2\n" << fwtest::readFile(tmp_.file("win1.txt"));
  auto r = runShell(game(data, "LevelMenu", tmp_.file("menu_win.txt"), log2));
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(storeLines(r.output), Lines{"STORE: " + data +
                                        " is in use by another running copy of the game; this one shows the saved "
                                        "progress but will not save"});
  EXPECT_EQ(e2e::sceneLines(fwtest::readFile(log2)), (Lines{"Start", "LevelMenu", "LoadScene", kSecond}));
  EXPECT_TRUE(logHas(log2, "STAT FINISH 1")) << fwtest::readFile(log2);
  EXPECT_EQ(zonesIn(data), kWonFirst);
  EXPECT_FALSE(hasBrokenFile(data));

  // Alone again, a run saves as always.
  r = runShell(game(data, kSecond, tmp_.file("win1.txt"), tmp_.file("log3.txt")));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(storeLines(r.output), Lines{});
  EXPECT_EQ(zonesIn(data), kWonSecond);
}

}  // namespace
