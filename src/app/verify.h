#pragma once
// fallwise verify: every level's recorded solution replayed headless with every character, with
// jittered variants for robustness, and the checks that idling and single swipes lose.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/input_script.h"

namespace fw {

struct VerifyOptions {
  std::vector<std::string> entries;  // empty: every catalogue entry that has a scene
  int variants = 20;
  uint64_t seed = 1;                 // seeds the jitter only; the game itself always runs on seed 1
  std::string json;                  // also write the table here
  std::string assets;                // empty: the default asset folder
  int jobs = 0;                      // runs at once; 0: one per core this process may use
};

// A swipe or key line: the lines the jitter moves and idling leaves out.
bool isPlayerMove(const ScriptEvent& e);

// Every swipe and key line moved by a uniform whole number of frames in -maxShift..maxShift,
// drawn from `seed`. Lines keep their order (a moved line stays between its neighbours) and no
// frame goes below 0; every other line stays where it was.
InputScript jitterScript(const InputScript& script, uint64_t seed, int maxShift = 3);

// The solution with its swipes, keys and touches left out: its button presses (tutorial windows)
// still happen, so the level really runs while nobody plays.
InputScript idleScript(const InputScript& solution);

// idleScript plus one swipe toward `dir` on `frame` of the level's own scene.
InputScript singleSwipeScript(const InputScript& solution, const std::string& levelScene, Vec2 dir,
                              uint64_t frame = 30);

// Runs verify; answers the exit status (0 every row passed, 1 a row failed, 2 bad arguments or
// assets).
int runVerify(const VerifyOptions& opts);

}  // namespace fw
