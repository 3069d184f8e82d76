#pragma once
// Reports progress to the statistics web service (plain GET requests whose query carries
// everything) and to the social analytics SDK. Fire and forget: a request's end is only
// written to the developer log, and an optional callback runs once it has ended either way.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class HttpClient;
class HttpRequest;
}

namespace fallwise {

class Stat : public fw::Component {
  FW_COMPONENT(Stat)
 public:
  enum class Stage : int {
    game_start = 0,
    play_pressed = 1,
    level_opened = 2,
    tutor_touched = 3,
    swiped_right = 4,
    swiped_up = 5,
    level_complete = 6,
  };
  using Callback = std::function<void()>;

  static constexpr const char* network = "andr_en";
  static constexpr const char* version = "0.0.1";
  static constexpr std::chrono::milliseconds kCallbackWaitLimit{1500};
  // Base addresses, each ending with "/": settings "statsUrl" and "statsTestUrl" of
  // data/settings.json.
  static std::string releaseURL();
  static std::string debugURL();
  // The address in use: --stats-url when given, else the test address in a development build,
  // else the release address.
  static std::string baseURL();

  // Whole seconds since 1970-01-01 00:00 UTC.
  static int currentTime();
  // "game_start" ... "level_{param+1}_complete"; empty for any other value.
  static std::string stageName(Stage stg, int param = 0);

  // Whether anything may leave the game: the player's "send anonymous statistics" setting is on
  // and --no-stats was not given. Off, no request is made and no SDK event is logged.
  static bool allowed();
  // Requests also need an address; with none configured nothing is sent.
  static bool sending() { return allowed() && !baseURL().empty(); }
  // Starts the social SDK once statistics are allowed (at start-up, or when the player turns
  // the setting on).
  static void startSdk();

  // A silent reporter (a demonstration's) sends, logs and records nothing; callbacks still run.
  bool silent = false;

  void visit();
  void finish(int level);
  void fail(int level);
  void achieved(int level);
  void stage(Stage stg, int param = 0, Callback callback = {});
  // Waits until the request has ended, logs "WWW Ok!: label" or "WWW Error: label", then runs
  // the callback. Started on this component, so it ends with the component's scene. A callback
  // waits at most kCallbackWaitLimit of real time: a slow or silent service must not hold the
  // player; the request then goes on in the background and its end is still logged while
  // the component lives.
  fw::Task waitForRequest(std::shared_ptr<fw::HttpRequest> request, std::string label,
                          Callback callback = {});

  // The client requests go through: the process-wide one unless a test gave its own (null for
  // the process-wide one again).
  static fw::HttpClient& client();
  static void useClient(fw::HttpClient* c) { client_ = c; }

  // Forgets the cached settings and the test client.
  static void resetForTests();

 private:
  static inline fw::HttpClient* client_ = nullptr;
  static bool sdkReady();
  void send(const std::string& url, const std::string& label, Callback callback = {});
};

}  // namespace fallwise

FW_ENUM(fallwise::Stat::Stage, game_start, play_pressed, level_opened, tutor_touched, swiped_right,
        swiped_up, level_complete)
