/*
 * Parses small JSON texts and reads them through Node, whose lookups and conversions answer with
 * null, zero or an empty text instead of failing. The Value tests then turn such documents into
 * values and back, and set the rules for comparing values of different kinds.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/json/json_node.h"

using namespace fw;

TEST(Node, ReadsEachKindAndAnswersNullForWhatIsNotThere) {
  JsonNode doc = JsonNode::parse(R"({"b": true, "i": -3, "u": 7, "f": 2.5, "t": "x", "l": [1, "a"], "o": {}, "n": null})");
  Node n = nodeOf(doc);
  struct Case {
    const char* key;
    NodeKind kind;
  };
  for (Case c : {Case{"b", NodeKind::Bool}, {"i", NodeKind::Integer}, {"u", NodeKind::Integer}, {"f", NodeKind::Number},
                 {"t", NodeKind::Text}, {"l", NodeKind::List}, {"o", NodeKind::Object}, {"n", NodeKind::Null},
                 {"missing", NodeKind::Null}})
    EXPECT_EQ(n[c.key].kind(), c.kind) << c.key;
  EXPECT_TRUE(n["i"].isNumber());
  // A fraction is cut when read as an integer: 2.5 gives 2.
  EXPECT_EQ(n["f"].asInteger(), 2);
  EXPECT_EQ(n["i"].asNumber(), -3.0);
  EXPECT_EQ(n["l"][1].asText(), "a");
  EXPECT_TRUE(n["l"][2].isNull());        // past the end
  EXPECT_TRUE(n["t"]["x"].isNull());      // a member of a text
  EXPECT_TRUE(n["t"][size_t(0)].isNull());  // an item of a text
  EXPECT_EQ(n["t"].asNumber(), 0.0);
  EXPECT_EQ(n["f"].asText(), "");
  EXPECT_EQ(n["t"].size(), 0u);
  // contains() asks about member names, so a list says no even though "a" is one of its items.
  EXPECT_FALSE(n["l"].contains("a"));
  EXPECT_TRUE(Node().isNull());
}

TEST(Node, MembersAndItemsComeInTheOrderOfTheText) {
  JsonNode doc = JsonNode::parse(R"({"z": 1, "a": [3, 4], "m": 2})");
  std::string order;
  for (auto m : nodeOf(doc).members()) order += m.key;
  EXPECT_EQ(order, "zam");
  long long sum = 0;
  for (Node item : nodeOf(doc)["a"].items()) sum += item.asInteger();
  EXPECT_EQ(sum, 7);
  int visits = 0;
  // The + 1 counts even an item of size 0, so visits stays 0 only if neither loop body runs.
  for (Node item : nodeOf(doc)["z"].items()) visits += int(item.size()) + 1;  // not a list: none
  for (auto m : nodeOf(doc)["a"].members()) visits += int(m.key.size()) + 1;  // not an object: none
  EXPECT_EQ(visits, 0);
}

TEST(Value, RoundTripsThroughTheDocumentsUnchanged) {
  for (const char* text : {R"(null)", R"(true)", R"(-12)", R"(0.25)", R"("text")", R"([])", R"({})",
                           R"([1,[2,{"k":"v"}],null])", R"({"z":1,"a":{"b":[false,1.5]}})"}) {
    JsonNode j = JsonNode::parse(text);
    Value v = toValue(j);
    // Compared with the parser's own dump, not with the text, so spacing and number format are not
    // at stake.
    EXPECT_EQ(toJson(v).dump(), j.dump()) << text;
    EXPECT_EQ(toValue(toJson(v)), v) << text;
  }
  Value o = Value::object();
  o.set("a", 1);
  o.set("b", "x");
  o.set("a", 2.0);  // replaces, keeps its place
  EXPECT_EQ(toJson(o).dump(), R"({"a":2.0,"b":"x"})");
  EXPECT_EQ(Value(uint64_t(1) << 63).dump(), "9223372036854775808");  // unsigned keeps its range
  EXPECT_EQ(Value(uint64_t(5)), Value(5));
  // Whole and fractional numbers compare by amount; a text that looks like a number does not equal
  // one.
  EXPECT_EQ(Value(1), Value(1.0));
  EXPECT_FALSE(Value(1) == Value("1"));
  EXPECT_FALSE(Value::list({1, 2}) == Value::list({2, 1}));
}
