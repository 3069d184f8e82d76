/*
 * Fills a pattern's placeholders from ready-made texts in one pass over the pattern, so braces
 * inside an inserted argument are not read as placeholders.
 */
#include "platform/util/text_format.h"

namespace fw::detail {

std::string formatArgs(std::string_view p, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(p.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '{' && i + 1 < p.size() && p[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < p.size() && p[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      size_t close = p.find('}', i);
      if (close == std::string_view::npos) { out.append(p.substr(i)); break; }
      std::string_view inner = p.substr(i + 1, close - i - 1);
      size_t idx = next;
      bool ok = true;
      if (!inner.empty()) {
        idx = 0;
        for (char d : inner) {
          if (d < '0' || d > '9') { ok = false; break; }
          idx = idx * 10 + size_t(d - '0');
        }
      }
      if (ok && idx < args.size()) {
        out += args[idx];
        // An explicit index moves the counter too: in "{2} {}" the second placeholder takes
        // argument 3.
        next = idx + 1;
      } else {
        // A placeholder that is not a number or is out of range stays as written, and the counter
        // does not move.
        out.append(p.substr(i, close - i + 1));
      }
      i = close;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace fw::detail
