#pragma once
// Text helpers of the comics and tutorial windows. Lengths count characters (UTF-8 code
// points), so Russian text breaks and types the same way as English.
#include <string>
#include <string_view>
#include <vector>

namespace fallwise::story {

// Number of characters in UTF-8 text.
int charCount(std::string_view text);
// Byte length of the first `chars` characters.
size_t charsToBytes(std::string_view text, int chars);

// Splits text at every space into words and fills sub-pages of at most lineCount + 1 lines,
// a line holding at most lineLen characters where a space before each word counts even at the
// start of a line. A word longer than a line is never cut.
std::vector<std::string> splitSubPages(std::string_view text, int lineLen, int lineCount);

}  // namespace fallwise::story
