/*
 * Keeps the analytics state of the whole process in one static object and writes a log line for
 * each initialisation, activation and app event. init must come first: activateApp and logAppEvent
 * check the initialised flag and otherwise just log that the call was dropped. Accepted events
 * also go into a bounded queue that recentEvents exposes by reference.
 */
#include "platform/social/social_sdk.h"

#include "platform/log/log.h"

namespace fw {

namespace {

struct State {
  bool initialized = false;
  std::string appId;
  std::string locale;
  int activations = 0;
  std::deque<SocialSdk::Event> events;
};

// Built on the first call, so static initialisers elsewhere can use it whatever order they run in.
State& state() {
  static State s;
  return s;
}

// Names and values come from the game's code; keep each log entry on one line.
std::string oneLine(std::string s) {
  for (auto& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

std::string describe(const std::string& name, const SocialSdk::Params& params) {
  std::string line = oneLine(name);
  for (auto& [k, v] : params) line += " " + oneLine(k) + "=" + oneLine(v);
  return line;
}

}  // namespace

void SocialSdk::init(const std::string& appId, const std::string& locale,
                     const std::function<void()>& onInitialized) {
  State& s = state();
  s.initialized = true;
  s.appId = appId;
  s.locale = locale;
  Log::line("SDK INIT " + oneLine(appId) + " " + oneLine(locale));
  // Runs last, so a callback that logs events or activates the app already finds the state
  // initialised.
  if (onInitialized) onInitialized();
}

bool SocialSdk::isInitialized() { return state().initialized; }
const std::string& SocialSdk::appId() { return state().appId; }
const std::string& SocialSdk::locale() { return state().locale; }

void SocialSdk::activateApp() {
  State& s = state();
  if (!s.initialized) {
    Log::line("SDK ACTIVATE dropped: not initialised");
    return;
  }
  ++s.activations;
  Log::line("SDK ACTIVATE");
}

int SocialSdk::activationCount() { return state().activations; }

void SocialSdk::logAppEvent(const std::string& name, const Params& params) {
  State& s = state();
  if (!s.initialized) {
    Log::line("SDK EVENT dropped (not initialised): " + describe(name, params));
    return;
  }
  Log::line("SDK EVENT " + describe(name, params));
  s.events.push_back({name, params});
  // One event enters per call, so dropping one is enough: the 65th push removes the first.
  if (s.events.size() > kKeepEvents) s.events.pop_front();
}

const std::deque<SocialSdk::Event>& SocialSdk::recentEvents() { return state().events; }

// Empties the event queue alone; initialisation and the activation count stay.
void SocialSdk::clear() { state().events.clear(); }

void SocialSdk::resetForTests() { state() = State(); }

}  // namespace fw
