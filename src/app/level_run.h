#pragma once
// One level played headless, in this process, from the level's own start: no start scene, no
// comics, no statistics or social traffic, nothing written to disk. A run leaves the game's
// process-wide state dirty, so callers give each run a process of its own (verify forks one per
// run from a parent that has made the preparations below).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/input_script.h"

namespace fw {

struct LevelRunSpec {
  std::string entry;   // catalogue entry; its scene is "LevelsProduction/<entry>"
  int character = 0;   // LocalSettings::PlayerType value
  InputScript script;  // played as --input plays it
  uint64_t frameLimit = 1800;
  uint64_t gameSeed = 1;
};

struct LevelRunResult {
  bool won = false;         // the win flow ran to its end (the next level opened) and no fall
  bool failed = false;      // the hero died
  uint64_t frames = 0;      // frames played
  double winTime = -1;      // game seconds from the level's start to the hero reaching the exit
};

// Once per process, before any run: the asset folder (already set with Resources::setRoot)
// must hold the content files. Reads the unlock map and the English tables, shuts the
// statistics client so no run can reach the network, and reads every template the given
// levels use, so runs forked afterwards find them parsed. Answers false with a one-line error.
bool prepareLevelRuns(const std::vector<std::string>& entries, std::string& error);

// A run's set-up, for callers that drive the frames themselves (benchmarks): the engine reset,
// the clock, the game's seed, the chosen character, the script played as --input plays it, and
// the level loaded at its own start. The engine's hooks own what they play; Engine::reset() drops
// them. Throws LoadError when the level cannot load.
void startLevelRun(const LevelRunSpec& spec);

// Plays one run to its win, its fall or its frame limit.
LevelRunResult playLevelRun(const LevelRunSpec& spec);

}  // namespace fw
