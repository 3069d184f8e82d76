/*
 * Writes log lines, under one mutex, to an optional file, to stderr when echo is on, and to a
 * bounded in-memory queue that the query functions read.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <mutex>

namespace fw {
namespace {
constexpr size_t kKeep = 4096;
std::mutex gMutex;
std::FILE* gFile = nullptr;
bool gEcho = false;
std::deque<std::string>& keep() {
  static std::deque<std::string> lines;
  return lines;
}
}  // namespace

void Log::line(std::string_view text) {
  std::lock_guard lock(gMutex);
  if (gFile) {
    std::fwrite(text.data(), 1, text.size(), gFile);
    std::fputc('\n', gFile);
    // Flushed per line so the file holds what was logged even if the process dies right after.
    std::fflush(gFile);
  }
  if (gEcho) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
  auto& k = keep();
  k.emplace_back(text);
  if (k.size() > kKeep) k.pop_front();
}

void Log::error(std::string_view text) {
  // With echo on, line() prints to stderr itself; the test keeps the text from appearing twice.
  if (!gEcho) std::fprintf(stderr, "fallwise: %.*s\n", int(text.size()), text.data());
  line(text);
}

bool Log::openFile(const std::string& path) {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  // Mode "w" empties an existing file; on failure gFile is null and file output stops.
  gFile = std::fopen(path.c_str(), "w");
  return gFile != nullptr;
}

void Log::closeFile() {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
}

void Log::setEcho(bool echo) { gEcho = echo; }

const std::deque<std::string>& Log::recent() { return keep(); }

void Log::clearRecent() {
  std::lock_guard lock(gMutex);
  keep().clear();
}

bool Log::contains(std::string_view text) {
  std::lock_guard lock(gMutex);
  for (auto& l : keep())
    if (l == text) return true;
  return false;
}

}  // namespace fw
