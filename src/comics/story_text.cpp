/*
 * Measures and cuts UTF-8 text by code points, and wraps it greedily into sub-pages using those
 * counts.
 */
#include "comics/story_text.h"

namespace fallwise::story {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

int charCount(std::string_view text) {
  int n = 0;
  for (unsigned char c : text)
    if (!isContinuation(c)) ++n;
  return n;
}

size_t charsToBytes(std::string_view text, int chars) {
  size_t i = 0;
  for (int seen = 0; i < text.size(); ++i) {
    if (!isContinuation((unsigned char)text[i])) {
      // Stops at the first byte of the following character, so trailing bytes stay with their
      // letter: one character of "é!" gives 2 bytes.
      if (seen == chars) return i;
      ++seen;
    }
  }
  return text.size();
}

std::vector<std::string> splitSubPages(std::string_view text, int lineLen, int lineCount) {
  std::vector<std::string> pages;
  std::string s, line;
  int breaks = 0;
  size_t from = 0;
  while (true) {
    size_t to = text.find(' ', from);
    std::string_view w = text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    // With lineLen 10, "the cat sat" breaks before "sat": 7 + 3 + 1 = 11. Once lineCount breaks
    // are used, the word opens a new sub-page instead.
    if (charCount(line) + charCount(w) + 1 > lineLen) {
      if (breaks == lineCount) {
        pages.push_back(std::move(s));
        s = w;
        breaks = 0;
      } else {
        s += '\n';
        s += w;
        ++breaks;
      }
      line = w;
    } else if (!s.empty()) {
      s += ' ';
      s += w;
      line += ' ';
      line += w;
    } else {
      s = w;
      line = w;
    }
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  pages.push_back(std::move(s));
  return pages;
}

}  // namespace fallwise::story
