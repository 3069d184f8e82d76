#pragma once
#include <string>

namespace fw {
struct CommandLine;
// Data directory, saved progress, device id, network, and the game's state for this run
// (fallwise::GameState: progress, texts, comics schedule, loading target, checkpoint): up before
// the first scene, down after.
bool startServices(const CommandLine& cl, std::string& error);
void stopServices();
// True once the game's start scene knows how to go on to --scene after its start-up.
bool startSceneHandlesOverride();
// The installed assets/ next to the program, else the source tree's.
std::string defaultAssetsDir();
}  // namespace fw
