/*
 * Checks the helpers that count characters in UTF-8 text and cut a page's text into sub-pages.
 * splitSubPages fills lines word by word, breaks only between words and starts a new sub-page when
 * the lines are used up. Its cases form a table run through one parameterized test, each with the
 * exact line breaks expected.
 */
#include "comics/story_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fallwise::story::charCount;
using fallwise::story::charsToBytes;
using fallwise::story::splitSubPages;

namespace {

// Single spaces and none at the end, so four words of five letters make 20 + 3 = 23 characters.
std::string repeatWords(const std::string& w, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + w;
  return s;
}

TEST(StoryText, CharactersAreCountedNotBytes) {
  EXPECT_EQ(charCount("hello"), 5);
  EXPECT_EQ(charCount("привет"), 6);
  EXPECT_EQ(charCount(""), 0);
  // Each Cyrillic letter takes two bytes in UTF-8, so two letters end at byte 4 and six at byte
  // 12; asking for 60 stops at the end of the text.
  EXPECT_EQ(charsToBytes("привет", 2), 4u);
  EXPECT_EQ(charsToBytes("привет", 6), 12u);
  EXPECT_EQ(charsToBytes("привет", 60), 12u);
  EXPECT_EQ(charsToBytes("ab", 0), 0u);
}

struct BreakCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  int lineLen, lineCount;  // as the player uses them: English 23 and 2, Russian 25 and 3
  std::vector<std::string> pages;
};

class SubPages : public ::testing::TestWithParam<BreakCase> {};

TEST_P(SubPages, BreakAsWorked) {
  const auto& c = GetParam();
  EXPECT_EQ(splitSubPages(c.text, c.lineLen, c.lineCount), c.pages);
}

const std::string kFour = "aaaaa aaaaa aaaaa aaaaa";          // 23 characters
const std::string kFourRu = "ддддд ддддд ддддд ддддд";        // 23 characters
const std::string kFiveRu4 = "дддд дддд дддд дддд дддд";      // 24 characters

// A sub-page holds lineCount + 1 lines of four five-letter words: 12 words in English, 16 in
// Russian, so 33 split into 16, 16 and 1. A single word of 23 characters does not fit a first line
// of 23 and leaves that line empty, while four words making 23 together do fit.
INSTANTIATE_TEST_SUITE_P(
    Worked, SubPages,
    ::testing::Values(
        BreakCase{"en_twelve_words_one_subpage", repeatWords("aaaaa", 12), 23, 2,
                  {kFour + "\n" + kFour + "\n" + kFour}},
        BreakCase{"en_thirteenth_word_opens_a_second", repeatWords("aaaaa", 13), 23, 2,
                  {kFour + "\n" + kFour + "\n" + kFour, "aaaaa"}},
        BreakCase{"en_long_first_word_starts_with_an_empty_line", std::string(23, 'x') + " ok", 23, 2,
                  {"\n" + std::string(23, 'x') + "\nok"}},
        BreakCase{"en_22_fits_on_the_first_line", std::string(22, 'x') + " ok", 23, 2,
                  {std::string(22, 'x') + "\nok"}},
        BreakCase{"en_overlong_word_is_never_cut", "a " + std::string(40, 'y') + " b", 23, 2,
                  {"a\n" + std::string(40, 'y') + "\nb"}},
        BreakCase{"en_single_word", "Hello", 23, 2, {"Hello"}},
        BreakCase{"en_empty_text", "", 23, 2, {""}},
        BreakCase{"ru_sixteen_words_one_subpage", repeatWords("ддддд", 16), 25, 3,
                  {kFourRu + "\n" + kFourRu + "\n" + kFourRu + "\n" + kFourRu}},
        BreakCase{"ru_seventeenth_word_opens_a_second", repeatWords("ддддд", 17), 25, 3,
                  {kFourRu + "\n" + kFourRu + "\n" + kFourRu + "\n" + kFourRu, "ддддд"}},
        BreakCase{"ru_counts_letters_not_bytes", repeatWords("дддд", 6), 25, 3, {kFiveRu4 + "\nдддд"}},
        BreakCase{"ru_three_subpages", repeatWords("ддддд", 33), 25, 3,
                  {kFourRu + "\n" + kFourRu + "\n" + kFourRu + "\n" + kFourRu,
                   kFourRu + "\n" + kFourRu + "\n" + kFourRu + "\n" + kFourRu, "ддддд"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
