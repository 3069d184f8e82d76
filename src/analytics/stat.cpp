/*
 * Reports the player's progress as HTTP GET requests and, for some events, through the social SDK
 * as well. The level and stage reports stop early when silent; otherwise they build an address on
 * baseURL() and pass it to send(), which starts a task that polls the request once a frame.
 * Consent gates the SDK through allowed(), while the requests are gated by sending(). A stage
 * callback runs on a later frame whether or not anything was sent, so game flow can wait on it.
 */
#include "analytics/stat.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/app_config.h"
#include "platform/http/http.h"
#include "platform/log/log.h"
#include "platform/social/social_sdk.h"
#include "platform/time/time.h"
#include "platform/util/text_format.h"
#include "core/game_state.h"
#include "progress/local_settings.h"
#include "ui/game_settings.h"

namespace fallwise {

FW_REGISTER(Stat, fw::Component) {
  t.message("visit", &Stat::visit);
  t.message("finish", &Stat::finish);
  t.message("fail", &Stat::fail);
  t.message("achieved", &Stat::achieved);
}

namespace {

struct Addresses {
  std::string release, debug;
};
// Filled on the first call of addresses() and kept until resetForTests(), so later changes to the
// settings don't reach it.
std::optional<Addresses> cached;

// Callers append "visit?" or "action?" directly, so the base must end in a slash. An empty address
// stays empty instead of becoming "/".
std::string withSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

const Addresses& addresses() {
  if (cached) return *cached;
  Addresses a;
  const GameSettings& settings = gameSettings();
  a.release = withSlash(settings.statsUrl);
  a.debug = withSlash(settings.statsTestUrl);
  cached = a;
  return *cached;
}

// As a sent report's callback would: from the next frame on.
fw::Task callNextFrame(Stat::Callback callback) {
  co_await fw::nextFrame();
  callback();
}

}  // namespace

std::string Stat::releaseURL() { return addresses().release; }
std::string Stat::debugURL() { return addresses().debug; }
std::string Stat::baseURL() {
  // A configured address wins over both settings addresses, whatever the build type, and is not
  // cached.
  if (!fw::AppConfig::statsUrl.empty()) return withSlash(fw::AppConfig::statsUrl);
  return fw::Time::isDevelopmentBuild() ? debugURL() : releaseURL();
}

bool Stat::allowed() { return !gameState().noStats && userSettings().sendStats; }

bool Stat::sdkReady() { return allowed() && fw::SocialSdk::isInitialized(); }

void Stat::startSdk() {
  // Does nothing once the SDK is initialized, so repeated calls are harmless. Activation waits for
  // the init callback.
  if (!allowed() || fw::SocialSdk::isInitialized()) return;
  fw::SocialSdk::init(gameSettings().socialAppId, "en_US", [] { fw::SocialSdk::activateApp(); });
}

int Stat::currentTime() { return int(fw::Time::utcNowSeconds()); }

std::string Stat::stageName(Stage stg, int param) {
  switch (stg) {
    case Stage::game_start: return "game_start";
    case Stage::play_pressed: return "play_pressed";
    case Stage::level_opened: return "level_opened";
    case Stage::tutor_touched: return "tutor_touched";
    case Stage::swiped_right: return "swiped_right";
    case Stage::swiped_up: return "swiped_up";
    // Only this stage uses param, a zero-based level: 0 gives "level_1_complete".
    case Stage::level_complete: return fw::format("level_{0}_complete", param + 1);
  }
  return "";
}

void Stat::visit() {
  if (silent || !sending()) return;
  auto url = fw::format("{0}visit?n={1}&u={2}&l={3}&t={4}&v={5}&new={6}", baseURL(), network,
                        fw::Device::deviceUniqueIdentifier(), localSettings().allowLevelCount(), currentTime(),
                        version, localSettings().getNewUser() ? "True" : "False");
  send(url, "visit");
}

void Stat::finish(int level) {
  if (silent) return;
  // The SDK event depends on sdkReady() alone, so it can go out even when send() drops the
  // request.
  if (sdkReady()) fw::SocialSdk::logAppEvent(fw::format("Level_Win_{0}", level + 1));
  fw::Log::format("STAT FINISH {0}", level);
  send(fw::format("{0}action?n={1}&u={2}&l={3}&t={4}&op=finish%7C%7Ccnt%3B%3B1%7C1_0", baseURL(), network,
                  fw::Device::deviceUniqueIdentifier(), level + 1, currentTime()),
       "finish");
}

void Stat::fail(int level) {
  if (silent) return;
  if (sdkReady()) fw::SocialSdk::logAppEvent(fw::format("Level_Lose_{0}", level + 1));
  fw::Log::format("STAT FAIL {0}", level);
  // Argument {3} is used twice, as the level and inside op: level 4 sends l=5 and an op that
  // decodes to fail_level||cnt;;1|5_0.
  send(fw::format("{0}action?n={1}&u={2}&l={3}&t={4}&op=fail_level%7C%7Ccnt%3B%3B1%7C{3}_0", baseURL(), network,
                  fw::Device::deviceUniqueIdentifier(), level + 1, currentTime()),
       "fail");
}

void Stat::achieved(int level) {
  if (silent) return;
  if (sdkReady()) fw::SocialSdk::logAppEvent("AchievedLevel", {{"fb_level", std::to_string(level + 1)}});
}

void Stat::stage(Stage stg, int param, Callback callback) {
  // Silent mode leaves lastStage untouched, unlike the branch below, but still runs the callback.
  if (silent) {
    if (callback) startTask(callNextFrame(std::move(callback)));
    return;
  }
  if (!sending()) {
    // The funnel goes on in the game; only the report stays home.
    localSettings().lastStage = int(stg);
    if (callback) startTask(callNextFrame(std::move(callback)));
    return;
  }
  const std::string name = stageName(stg, param);
  auto url = fw::format("{0}action?n={1}&v={2}&t={3}&u={4}&op=stage%7C{5}%7Ccnt%3B%3B1%3B0%7C{6}", baseURL(),
                        network, version, currentTime(), fw::Device::deviceUniqueIdentifier(),
                        localSettings().regTime, name);
  send(url, "stage " + name, std::move(callback));
  localSettings().lastStage = int(stg);
}

void Stat::send(const std::string& url, const std::string& label, Callback callback) {
  // Checked here too, since finish() and fail() call without testing sending() themselves.
  if (!sending()) {
    if (callback) startTask(callNextFrame(std::move(callback)));
    return;
  }
  startTask(waitForRequest(client().get(url), label, std::move(callback)));
}

fw::Task Stat::waitForRequest(std::shared_ptr<fw::HttpRequest> request, std::string label, Callback callback) {
  // Polled from the next frame on, so a callback never runs inside the report that started it.
  // Real time, not game time: the limit is about the player's wait, whatever the frame rate.
  const auto deadline = std::chrono::steady_clock::now() + kCallbackWaitLimit;
  do {
    co_await fw::nextFrame();
    // Past the deadline the callback runs early, but the loop goes on until the request is done,
    // so its outcome is still logged.
    if (callback && request && !request->isDone() && std::chrono::steady_clock::now() >= deadline) {
      fw::Log::line("WWW Slow: " + label);
      // The exchange empties callback before the call, so neither a later pass nor the end of the
      // task can run it twice.
      std::exchange(callback, {})();
    }
  } while (request && !request->isDone());
  // A null request leaves the loop after one frame and counts as an error; the callback still
  // runs.
  if (!request || !request->error().empty()) fw::Log::line("WWW Error: " + label);
  else fw::Log::line("WWW Ok!: " + label);
  if (callback) callback();
}

fw::HttpClient& Stat::client() { return client_ ? *client_ : fw::HttpClient::shared(); }

void Stat::resetForTests() {
  // Drops the cached addresses so the next use rereads the settings; with client_ null, client()
  // falls back to the shared one.
  cached.reset();
  client_ = nullptr;
}

}  // namespace fallwise
