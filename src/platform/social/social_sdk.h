#pragma once
// The social network's analytics layer, as the game uses it: initialise, report app
// activation, log named app events with parameters. Events go to the developer log, one line
// each ("SDK EVENT Level_Win_3", "SDK EVENT AchievedLevel fb_level=3"); the last ones are kept
// in memory for tests. Before init, events are dropped (and logged as dropped).
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class SocialSdk {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;
  struct Event {
    std::string name;
    Params params;
  };
  static constexpr std::size_t kKeepEvents = 64;

  // onInitialized runs once initialisation is complete (at once: there is no remote side).
  static void init(const std::string& appId, const std::string& locale,
                   const std::function<void()>& onInitialized = {});
  static bool isInitialized();
  static const std::string& appId();
  static const std::string& locale();

  static void activateApp();
  static int activationCount();

  static void logAppEvent(const std::string& name, const Params& params = {});

  // Logged events, oldest first (bounded).
  static const std::deque<Event>& recentEvents();
  static void clear();
  // Back to not initialised, nothing recorded (tests).
  static void resetForTests();
};

}  // namespace fw
