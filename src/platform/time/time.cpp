#include "platform/time/time.h"

#include <chrono>
#include <ctime>

namespace fw {

int64_t Time::utcNowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string Time::utcNowText() {
  std::time_t t = std::time_t(utcNowSeconds());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace fw
