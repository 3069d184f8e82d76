#pragma once
// What the command line set, for the parts of the game that need it.
#include <string>

namespace fw {

struct AppConfig {
  static inline std::string sceneOverride;  // --scene, consumed by the start scene's start-up
  static inline std::string statsUrl;       // --stats-url
  static inline std::string language;       // --lang ("en", "ru") or empty
  static inline bool headless = false;
  static inline int width = 1280, height = 720;
};

}  // namespace fw
