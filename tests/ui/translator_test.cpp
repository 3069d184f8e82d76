/*
 * Checks key lookup first against small inline tables, then against the two shipped language
 * files. The tests work through the shared object behind translator(), so a table loaded by one
 * init() stays in place until the next call. A missing key comes back as the key behind a '#',
 * which lets the tests tell a missing text from an empty one.
 */
#include "ui/translator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "test_support.h"

using fallwise::Translator;

namespace {

class TranslatorTest : public ::testing::Test {};

TEST_F(TranslatorTest, MissingKeysReadAsHashKey) {
  // Asked before this test calls init(): a lookup must not depend on a table having been loaded.
  EXPECT_EQ(fallwise::translator().getKey("abc"), "#abc");
  ASSERT_TRUE(fallwise::translator().init(R"({"play": "Play"})"));
  EXPECT_EQ(fallwise::translator().getKey("play"), "Play");
  EXPECT_EQ(fallwise::translator().getKey("Play"), "#Play");  // keys are exact
  EXPECT_EQ(fallwise::translator().getKey(""), "#");
}

TEST_F(TranslatorTest, FirstOfTwoEqualKeysWins) {
  ASSERT_TRUE(fallwise::translator().init(R"({"yes": "first", "no": "No", "yes": "second"})"));
  EXPECT_EQ(fallwise::translator().getKey("yes"), "first");
  EXPECT_EQ(fallwise::translator().getKey("no"), "No");
}

TEST_F(TranslatorTest, InitReplacesTheWholeTable) {
  ASSERT_TRUE(fallwise::translator().init(R"({"a": "1", "b": "2"})"));
  ASSERT_TRUE(fallwise::translator().init(R"({"b": "3"})"));
  EXPECT_EQ(fallwise::translator().getKey("a"), "#a");
  EXPECT_EQ(fallwise::translator().getKey("b"), "3");
}

TEST_F(TranslatorTest, BadTablesLeaveAnEmptyTableAndNeverThrow) {
  for (const char* bad : {"", "not json", "[1, 2]", "\"text\"", "{\"a\": "}) {
    // Loaded afresh each round, so that "#a" below proves the failed init() dropped a table that
    // did hold "a".
    ASSERT_TRUE(fallwise::translator().init(R"({"a": "1"})"));
    EXPECT_FALSE(fallwise::translator().init(bad)) << bad;
    EXPECT_EQ(fallwise::translator().getKey("a"), "#a") << bad;
  }
  // Values that are not texts are skipped; the rest still loads.
  ASSERT_TRUE(fallwise::translator().init(R"({"n": 5, "o": {"x": 1}, "ok": "fine"})"));
  EXPECT_EQ(fallwise::translator().getKey("n"), "#n");
  EXPECT_EQ(fallwise::translator().getKey("ok"), "fine");
}

// A file that can't be opened gives an empty string, on which json::parse() below throws and so
// fails the test.
std::string readAsset(const std::string& rel) {
  std::ifstream in(fwtest::assetsDir() + "/" + rel);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every key the code asks for, in both shipped tables, with a real text.
TEST_F(TranslatorTest, ShippedTablesHoldEveryKeyTheGameAsksFor) {
  const char* keys[] = {"play", "loading", "pauseH", "toMenu", "restart", "save_point", "save_exit",
                        "menu_exit", "yes", "no", "Man", "Girl", "Fat", "Cap", "winHead", "menu",
                        "next", "levelSaved", "pressText", "coming_soon_head", "coming_soon_body",
                        "rate", "clickToNext", "levelsHead", "choosePers", "resume", "changePers"};
  auto en = nlohmann::json::parse(readAsset("data/lang/en.json"));
  auto ru = nlohmann::json::parse(readAsset("data/lang/ru.json"));
  for (auto* table : {&en, &ru}) {
    ASSERT_TRUE(fallwise::translator().init(table->dump()));
    for (const char* k : keys) {
      std::string v = fallwise::translator().getKey(k);
      // For "play" the fallback would be "#play", so equality means the table lacks the key.
      EXPECT_NE(v, std::string("#") + k) << k;
      EXPECT_FALSE(v.empty()) << k;
    }
  }
  // Compared as whole sets, so a key present in just one language fails even when it is not in the
  // list above.
  std::set<std::string> enKeys, ruKeys;
  for (auto& [k, v] : en.items()) enKeys.insert(k);
  for (auto& [k, v] : ru.items()) ruKeys.insert(k);
  EXPECT_EQ(enKeys, ruKeys);
  // The Russian table is really Russian: captions differ from the English ones.
  EXPECT_NE(en["play"], ru["play"]);
  EXPECT_NE(en["loading"], ru["loading"]);
}

}  // namespace
