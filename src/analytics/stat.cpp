#include "analytics/stat.h"

#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(Stat, fw::Component) {
  t.message("visit", &Stat::visit);
  t.message("finish", &Stat::finish);
  t.message("fail", &Stat::fail);
  t.message("achieved", &Stat::achieved);
}

std::string Stat::releaseURL() { return ""; }
std::string Stat::debugURL() { return ""; }
std::string Stat::baseURL() { return fw::Time::isDevelopmentBuild() ? debugURL() : releaseURL(); }
int Stat::currentTime() { return int(fw::Time::utcNowSeconds()); }

std::string Stat::stageName(Stage stg, int param) {
  switch (stg) {
    case Stage::game_start: return "game_start";
    case Stage::play_pressed: return "play_pressed";
    case Stage::level_opened: return "level_opened";
    case Stage::tutor_touched: return "tutor_touched";
    case Stage::swiped_right: return "swiped_right";
    case Stage::swiped_up: return "swiped_up";
    case Stage::level_complete: return "level_" + std::to_string(param + 1) + "_complete";
  }
  return "";
}

void Stat::visit() {}
void Stat::finish(int) {}
void Stat::fail(int) {}
void Stat::achieved(int) {}
void Stat::stage(Stage, int, Callback callback) {
  if (callback) callback();
}
fw::Task Stat::waitForRequest(std::shared_ptr<fw::HttpRequest>, std::string, Callback callback) {
  if (callback) callback();
  co_return;
}
void Stat::send(const std::string&, const std::string&, Callback) {}
void Stat::resetForTests() {}

}  // namespace fallwise
