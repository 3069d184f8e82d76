#pragma once
#include <string>

namespace fallwise {
class UserSettings;
}

namespace fw {
struct CommandLine;
// Data directory, saved progress, device id, network, and the game's state for this run
// (fallwise::GameState: progress, texts, comics schedule, loading target, checkpoint): up before
// the first scene, down after.
bool startServices(const CommandLine& cl, std::string& error);
void stopServices();
// The player's settings that the engine carries out (volumes, fullscreen, the window's place);
// at start-up, from the store.
void applySettings(const fallwise::UserSettings& settings);
// Keeps the window's place and fullscreen state in the settings (a run with a window, at its end).
void rememberWindow();
// True once the game's start scene knows how to go on to --scene after its start-up.
bool startSceneHandlesOverride();
// The installed assets/ next to the program, else the source tree's.
std::string defaultAssetsDir();
}  // namespace fw
