/*
 * Checks the JSON wrapper: parsing, typed reads with defaults, lookups that miss, key order, error
 * texts and the lifetime of values. Most tests parse a text with parsed() and read through Json,
 * whose readers give back the caller's default when the type does not fit. The error test calls
 * Json::parse itself because it needs the failed result. rawJson() and wrapJson() cross over to
 * the underlying node where a test looks at the dump, at node identity or at a node built by hand.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

#include "platform/json/json_node.h"

using fw::Json;
using fw::JsonNode;
using fw::rawJson;
using fw::wrapJson;

namespace {

// A parse error is recorded as a failure, yet the test goes on, with the null value that a failed
// parse leaves.
Json parsed(std::string_view text) {
  auto r = Json::parse(text, "test.json");
  EXPECT_TRUE(r.ok()) << r.error;
  return r.value;
}

}  // namespace

TEST(JsonTest, TypeQueriesAndReadersWithDefaults) {
  // A reader that refuses the value gives the default. 2147483648 is one above the int range, so
  // asInt gives -1 while asDouble gives the number. The text 3.0 is no int either, and the number
  // 0 is not read as false.
  struct Case {
    const char* text;
    const char* type;  // the one is...() that holds
    std::string asString;
    int asInt;
    double asDouble;
    bool asBool;
  };
  // Defaults used below: "d", -1, -1.5, true.
  const Case cases[] = {
      {"\"Level1\"", "string", "Level1", -1, -1.5, true},
      {"\"12\"", "string", "12", -1, -1.5, true},
      {"42", "int", "d", 42, 42, true},
      {"-7", "int", "d", -7, -7, true},
      {"0", "int", "d", 0, 0, true},
      {"2147483647", "int", "d", 2147483647, 2147483647.0, true},
      {"2147483648", "number", "d", -1, 2147483648.0, true},
      {"-2147483649", "number", "d", -1, -2147483649.0, true},
      {"18446744073709551615", "number", "d", -1, 18446744073709551615.0, true},
      {"2.5", "number", "d", -1, 2.5, true},
      {"3.0", "number", "d", -1, 3.0, true},
      {"1e2", "number", "d", -1, 100.0, true},
      {"false", "bool", "d", -1, -1.5, false},
      {"true", "bool", "d", -1, -1.5, true},
      {"null", "null", "d", -1, -1.5, true},
      {"[1,2]", "array", "d", -1, -1.5, true},
      {"{\"a\":1}", "object", "d", -1, -1.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Json j = parsed(c.text);
    std::string t = c.type;
    EXPECT_EQ(j.isString(), t == "string");
    EXPECT_EQ(j.isInt(), t == "int");
    // An int is a number too, so both queries hold for 42, while 2.5 answers to isNumber() alone.
    EXPECT_EQ(j.isNumber(), t == "int" || t == "number");
    EXPECT_EQ(j.isBool(), t == "bool");
    EXPECT_EQ(j.isNull(), t == "null");
    EXPECT_EQ(j.isArray(), t == "array");
    EXPECT_EQ(j.isObject(), t == "object");
    EXPECT_EQ(j.asString("d"), c.asString);
    EXPECT_EQ(j.asInt(-1), c.asInt);
    EXPECT_DOUBLE_EQ(j.asDouble(-1.5), c.asDouble);
    EXPECT_FLOAT_EQ(j.asFloat(-1.5f), float(c.asDouble));
    // The default is true, so the false row is the one that proves the value itself is read.
    EXPECT_EQ(j.asBool(true), c.asBool);
  }
}

TEST(JsonTest, LookupsNeverThrow) {
  Json j = parsed(R"({"LevelsProduction": ["Level1", "Level2"], "boy": 0, "nested": {"x": [1, {"y": 2}]}})");
  EXPECT_EQ(j["LevelsProduction"][1].asString(), "Level2");
  EXPECT_EQ(j["LevelsProduction"][std::size_t(0)].asString(), "Level1");
  EXPECT_EQ(j["nested"]["x"][1]["y"].asInt(), 2);
  EXPECT_EQ(j["LevelsProduction"].size(), 2u);
  EXPECT_EQ(j.size(), 3u);
  EXPECT_TRUE(j.contains("boy"));
  EXPECT_FALSE(j.contains("girl"));

  // Missing fields and items, wrong container kinds, negative indices: null all the way down.
  for (Json missing : {j["girl"], j["LevelsProduction"][2], j["LevelsProduction"][-1], j["boy"]["x"],
                       j["boy"][0], j[0], j["girl"]["deeper"][3]["still"]}) {
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_TRUE(missing.keys().empty());
    EXPECT_FALSE(missing.contains("x"));
    // A reader on a missing value gives its default, so a chain of lookups needs one check at its
    // end at most.
    EXPECT_EQ(missing.asInt(5), 5);
  }
  EXPECT_TRUE(Json().isNull());
}

TEST(JsonTest, KeysFollowTheTextAndTheFirstDuplicateWins) {
  // The second "zeta" holds an object with an array and a further "zeta" inside. Skipping it must
  // follow the nesting to its end, or "deep" or the 9 would leak into the result and "last" could
  // be lost.
  Json j = parsed(R"({"zeta": 1, "alpha": 2, "mid": {"b": 1, "a": 2}, "alpha": 3, "zeta": {"deep": [1, {"zeta": 9}]}, "last": "z"})");
  EXPECT_EQ(j.keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "last"}));
  EXPECT_EQ(j["zeta"].asInt(), 1) << "the later object value is skipped whole";
  EXPECT_EQ(j["alpha"].asInt(), 2);
  EXPECT_EQ(j["mid"].keys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(j["last"].asString(), "z");
  EXPECT_EQ(rawJson(j).dump(), R"({"zeta":1,"alpha":2,"mid":{"b":1,"a":2},"last":"z"})");

  // Equal keys in different objects are independent; duplicates inside arrays of objects too.
  Json k = parsed(R"([{"a": 1, "a": 2}, {"a": 3}, {"b": [], "b": 4, "c": 5}])");
  EXPECT_EQ(k[0]["a"].asInt(), 1);
  EXPECT_EQ(k[1]["a"].asInt(), 3);
  EXPECT_TRUE(k[2]["b"].isArray());
  EXPECT_EQ(k[2]["c"].asInt(), 5);
  // Three fields in the text, two in the value: the array stays as "b" and the 4 is dropped.
  EXPECT_EQ(k[2].size(), 2u);
}

TEST(JsonTest, TextWithCyrillicAndEscapes) {
  Json j = parsed("\xEF\xBB\xBF{\"play\": \"Играть\", \"esc\": \"a\\\"b\\n\\u00e9\"}");
  EXPECT_EQ(j["play"].asString(), "Играть");
  EXPECT_EQ(j["esc"].asString(), "a\"b\n\xC3\xA9");
}

TEST(JsonTest, ErrorsNameTheSourceAndPlace) {
  struct Case {
    std::string text;
    std::string where;    // "line:column" where the parser stopped (the end of the bad token)
    std::string message;  // part of the message
  };
  // Columns count characters, not bytes: in the Cyrillic row the x is character 12 but byte 18. At
  // the end of input the column is one past the text, so the five characters of "[1, 2" give 1:6.
  // With 512 levels allowed, the 513th bracket is the first one too many.
  const Case cases[] = {
      {"", "1:1", "unexpected end of input"},
      {"   ", "1:4", "unexpected end of input"},
      {"{\"a\": 1,}", "1:9", "expected string literal"},
      {"{\"a\": tru}", "1:10", "invalid literal"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "3:5", "expected '}'"},
      {"[1, 2", "1:6", "unexpected end of input"},
      {"{\"Играть\": x}", "1:12", "invalid literal"},
      {"{} extra", "1:4", "expected end of input"},
      {"\"bad \xFF byte\"", "1:6", "ill-formed UTF-8"},
      {"[1e999]", "1:6", "number overflow"},
      {"// comment\n{}", "1:1", "invalid literal"},
      {std::string(600, '[') + std::string(600, ']'), "1:513", "nesting deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto r = Json::parse(c.text, "assets/settings/levels.json");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.value.isNull());
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(r.error.rfind("assets/settings/levels.json:" + c.where + ": ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // The message must fit one log line and must not show the JSON library's own exception name.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << r.error;
  }
}

TEST(JsonTest, CopiesShareTheDocumentAndOutliveTheResult) {
  Json item;
  {
    Json doc = parsed(R"({"list": [{"name": "Comics/Intro", "before": 0}]})");
    // The document's own handle goes out of scope next, so the item has to keep the shared data
    // alive.
    item = doc["list"][0];
  }
  EXPECT_EQ(item["name"].asString(), "Comics/Intro");
  Json copy = item;
  // Equal addresses show that the copy refers to the same node instead of duplicating it.
  EXPECT_EQ(&rawJson(copy), &rawJson(item));
  // The parsed array is a temporary that is gone after this line; the items must still be
  // readable.
  auto items = parsed("[1, 2, 3]").items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].asInt(), 3);
  EXPECT_EQ(wrapJson(JsonNode{{"k", 1}})["k"].asInt(), 1);
}
