// Numbers that a field cannot hold (beyond a float, beyond the integer's type, a fraction for an
// integer) fail the load with one line naming the file and the field, whatever reader meets
// them: plain fields, vectors, colours, lists, records, enumerations, material properties, a
// button's message argument, a layer mask. Converting them would be undefined behaviour, which
// the sanitizer build reports as a fault.
#include <gtest/gtest.h>

#include "platform/scene/scene_loader.h"
#include "platform/scene/test_components.h"
#include "test_support.h"

using namespace fw;

namespace {

// Adds nothing to the base fixture, whose SetUp resets the engine, clock, input and log before
// each test.
class NumberRange : public fwtest::EngineTest {};

// Wraps one component, given as complete JSON object text, in a scene with the single object "A".
// Error paths therefore start at objects[0].components[0], and the second test can find its object
// by that name.
std::string one(const std::string& component) {
  return "{\"objects\": [{\"name\": \"A\", \"components\": [" + component + "]}]}";
}

TEST_F(NumberRange, BeyondTheFieldIsALocatedOneLineError) {
  struct Case {
    std::string text;
    const char* expected;  // part of the message
  };
  // Left open on purpose: each case appends one field and the closing brace.
  const std::string settings = "{\"type\": \"Settings\", ";
  // The values sit just past a limit or would wrap if narrowed. 1e39 is an ordinary double but
  // exceeds the float maximum of about 3.4e38; 4294967296 is 2^32, whose low 32 bits are all zero,
  // so a plain cut to 32 bits would give 0. The 21-digit integer does not fit 64 bits either, and
  // its message shows it as 1e+20.
  const Case cases[] = {
      {one(settings + "\"f\": 1e39}"), "broken.json: objects[0].components[0].f: 1e+39 is beyond the range of a float"},
      {one(settings + "\"f\": -3.5e38}"), "components[0].f: -3.5e+38 is beyond the range of a float"},
      {one(settings + "\"i\": 1e20}"), "components[0].i: 1e+20 is outside -2147483648..2147483647"},
      {one(settings + "\"i\": 100000000000000000000}"), "components[0].i: 1e+20 is outside"},
      {one(settings + "\"i\": 18446744073709551615}"), "components[0].i: 18446744073709551615 is outside"},
      {one(settings + "\"i\": 2147483648}"), "components[0].i: 2147483648 is outside"},
      {one(settings + "\"i\": -2147483649}"), "components[0].i: -2147483649 is outside"},
      {one(settings + "\"i\": 1.5}"), "components[0].i: expected an integer, found a number"},
      {one(settings + "\"v2\": [1e39, 0]}"), "components[0].v2[0]: 1e+39 is beyond the range of a float"},
      {one(settings + "\"v3\": [0, 0, -1e39]}"), "components[0].v3[2]: -1e+39 is beyond"},
      {one(settings + "\"c\": [1, 0, 1e39]}"), "components[0].c[2]: 1e+39 is beyond"},
      {one(settings + "\"mood\": 4294967296}"), "components[0].mood: 4294967296 is outside"},
      {one(settings + "\"list\": [1, 1e20]}"), "components[0].list[1]: 1e+20 is outside"},
      {one(settings + "\"entries\": [{\"count\": 9e18}]}"), "components[0].entries[0].count: 9e+18 is outside"},
      {one("{\"type\": \"SpriteRenderer\", \"material\": {\"glow\": 1e39}}"),
       "components[0].material.glow: 1e+39 is beyond the range of a float"},
      {one("{\"type\": \"Button\", \"onClick\": [{\"message\": \"m\", \"argument\": 1e39}]}"),
       "components[0].onClick[0].argument: 1e+39 is beyond"},
      {one("{\"type\": \"Button\", \"onClick\": [{\"message\": \"m\", \"argument\": 3000000000}]}"),
       "components[0].onClick[0].argument: 3000000000 is outside"},
      {one("{\"type\": \"Camera\", \"cullingMask\": 4294967296}"), "components[0].cullingMask: 4294967296 is outside 0..4294967295"},
      {one("{\"type\": \"Camera\", \"cullingMask\": -1}"), "components[0].cullingMask: -1 is outside"},
  };
  for (const Case& c : cases) {
    try {
      SceneLoader::loadText(c.text, "broken.json", "Broken");
      // Reached only when the load returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const LoadError& e) {
      std::string msg = e.what();
      // A substring match, so a case may give just the tail of the path; the first case alone also
      // pins the file name and the object index.
      EXPECT_NE(msg.find(c.expected), std::string::npos) << "got: " << msg << "\nfor: " << c.text;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

TEST_F(NumberRange, TheEndsOfEachRangeStillLoad) {
  auto scene = SceneLoader::loadText(
      one("{\"type\": \"Settings\", \"f\": -3.4028234e38, \"i\": -2147483648, \"v2\": [3.4028234e38, 0], "
          "\"list\": [2147483647, 2e9], \"c\": [1, 1, 1, 1]}"),
      "ends.json", "Ends");
  auto* s = scene->find("A")->getComponent<fwtest::Settings>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->i, -2147483648);
  // The bounds lie a little inside the float limits, so the check does not hang on how the last
  // decimal digit rounds.
  EXPECT_LT(s->f, -3e38f);
  EXPECT_GT(s->v2.x, 3e38f);
  // 2e9 is written with an exponent but is whole and below 2147483647, so an integer list takes it
  // as 2000000000, unlike 1.5 above.
  EXPECT_EQ(s->list, (std::vector<int>{2147483647, 2000000000}));
}

}  // namespace
