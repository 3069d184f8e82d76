#pragma once
// The developer log: one plain line per entry. Lines go to the file given with --log (if any),
// to stderr when verbose, and the last ones are kept in memory for tests.
#include <deque>
#include <string>
#include <string_view>
#include "platform/util/text_format.h"

namespace fw {

class Log {
 public:
  static void line(std::string_view text);
  template <class... A>
  static void format(std::string_view pattern, const A&... args) {
    line(fw::format(pattern, args...));
  }
  // A failure of the platform itself (bad file, missing asset): also always shown on stderr.
  static void error(std::string_view text);

  static bool openFile(const std::string& path);
  static void closeFile();
  static void setEcho(bool echo);

  // The most recent lines (bounded), for tests.
  static const std::deque<std::string>& recent();
  static void clearRecent();
  static bool contains(std::string_view text);
};

}  // namespace fw
