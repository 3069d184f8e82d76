#pragma once
// Helpers for whole-game runs of the real program: input scripts built from the shipped level
// solutions, the log's lines, the statistics requests a local server saw, a run that can be
// killed from outside.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The first two levels' scenes.
inline const std::string kFirst = "LevelsProduction/L00_FirstFall";
inline const std::string kSecond = "LevelsProduction/L01_Upside";

std::vector<std::string> lines(const std::string& text);
// The "SCENE {name}" lines of a log, names only, in order.
std::vector<std::string> sceneLines(const std::string& log);
// The log's lines from the one that makes `scene` the running scene up to the next scene line.
std::vector<std::string> sceneSection(const std::string& log, const std::string& scene);
// Whether `want` appears in `have` in this order (other lines may come between).
bool inOrder(const std::vector<std::string>& have, const std::vector<std::string>& want);
// Lines of the log that report a scripted press which found no button, except presses of
// `except` (polled on purpose).
std::vector<std::string> failedPresses(const std::string& log, const std::string& except);

// A level's winning input script, assets/solutions/<entry>.txt, with its events counted from the
// level's first frame (a solution without a leading scene line gets one). Empty when missing.
std::string levelSolution(const std::string& assets, const std::string& entry);
// The solution followed by Next, polled on the level every quarter second after the solution's
// last event until the win menu takes it (the polls that find no button are logged and dropped
// once the next level starts).
std::string winThenNext(const std::string& solution);
// Lines `first`, `first + every`, ... (count of them) of "<frame> <event>".
std::string repeated(const std::string& event, int first, int every, int count);
// The last frame number used in the script's last scene segment (0 when it has none).
int lastFrame(const std::string& script);

// The program started in the background, stdout and stderr into outFile, with `env` ("NAME=value")
// added to this process's environment.
pid_t spawnGame(const std::vector<std::string>& args, const std::string& outFile,
                const std::vector<std::string>& env = {});
// Polls `done` until it answers true, the process has ended or `seconds` of real time passed;
// answers done's last answer. The process is left for the caller to reap.
bool waitUntil(const std::function<bool()>& done, pid_t pid, double seconds);

}  // namespace e2e
