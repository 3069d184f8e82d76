#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct CommandLine {
  std::string scene;
  bool headless = false;
  long long frames = -1;
  std::string input, record, log, dump, dataDir, assets, lang, statsUrl, screenshot;
  bool dev = false;
  bool noStats = false;
  unsigned long long seed = 1;
  int width = 1280, height = 720;
  bool sizeGiven = false;
  long long at = -1;
  bool help = false;
  bool version = false;
  // Headless: draw every frame off-screen as a window would (no option; set by the frame benchmark).
  bool drawEveryFrame = false;

  // fallwise verify [ENTRY...] [--variants N] [--seed N] [--json FILE] [--assets DIR] [--jobs N]
  bool verify = false;
  std::vector<std::string> verifyEntries;
  long long variants = 20;
  std::string json;
  long long jobs = 0;

  // Throws std::invalid_argument with a one-line message on a bad argument.
  static CommandLine parse(const std::vector<std::string>& args);
  static const char* usage();
  // Every option with a line of what it does (--help).
  static const char* helpText();
};

// Runs the game as the command line says; answers the process exit status.
int runApp(const CommandLine& cl);

}  // namespace fw
