/*
 * Feeds schedule texts to the shared ComicsScheduler and checks which comics it names before and
 * after a level. init() turns the list into two maps keyed by level, and the lookups answer from
 * those, with nullopt where no comics is scheduled. Another call to init() replaces the earlier
 * content, so the tests load what they need themselves.
 */
#include "comics/comics_scheduler.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "test_support.h"

using fallwise::ComicsScheduler;

namespace {

class ComicsSchedulerTest : public ::testing::Test {};

// A has comics on both sides. The third object carries both fields, and since the presence of
// "before" decides, its null level drops C3 altogether; each map ends up with one entry.
const char* kBoth = R"([
  {"name": "C1", "before": "A"},
  {"name": "C2", "after": "A"},
  {"name": "C3", "after": "B", "before": null}
])";

TEST_F(ComicsSchedulerTest, BeforeAndAfterOfTheSameLevelAreKeptApart) {
  // Holds only while nothing has called init() yet, so it must come first.
  EXPECT_FALSE(fallwise::comicsScheduler().inited());
  fallwise::comicsScheduler().init(kBoth);
  EXPECT_TRUE(fallwise::comicsScheduler().inited());
  EXPECT_EQ(fallwise::comicsScheduler().showBefore("A"), "C1");
  EXPECT_EQ(fallwise::comicsScheduler().showAfter("A"), "C2");
  EXPECT_EQ(fallwise::comicsScheduler().showBefore("B"), std::nullopt);
  EXPECT_EQ(fallwise::comicsScheduler().showBefore("Z"), std::nullopt);
  EXPECT_EQ(fallwise::comicsScheduler().showAfter("Z"), std::nullopt);
  EXPECT_EQ(fallwise::comicsScheduler().showBefore(""), std::nullopt);
}

TEST_F(ComicsSchedulerTest, AnObjectWithABeforeFieldIsABeforeEntryEvenWhenItIsNull) {
  // "before": null still makes it a before-entry whose level is not a text: skipped.
  fallwise::comicsScheduler().init(R"([{"name": "X", "before": null, "after": "B"}])");
  EXPECT_EQ(fallwise::comicsScheduler().showAfter("B"), std::nullopt);
  EXPECT_TRUE(fallwise::comicsScheduler().beforeLevels.empty());
}

TEST_F(ComicsSchedulerTest, LoadingTwiceLeavesTheSameMaps) {
  fallwise::comicsScheduler().init(kBoth);
  // auto takes copies here, so the second init() cannot change what it is compared with.
  auto before = fallwise::comicsScheduler().beforeLevels;
  auto after = fallwise::comicsScheduler().afterLevels;
  fallwise::comicsScheduler().init(kBoth);
  EXPECT_EQ(fallwise::comicsScheduler().beforeLevels, before);
  EXPECT_EQ(fallwise::comicsScheduler().afterLevels, after);
  EXPECT_EQ(before.size(), 1u);
  EXPECT_EQ(after.size(), 1u);
}

TEST_F(ComicsSchedulerTest, BadSchedulesLoadWhatTheyCanAndNeverThrow) {
  struct Case {
    const char* raw;
    size_t before, after;
  };
  // The numbers are the entries expected in each map. In the last case the first object has no
  // level, the second no name and the third a name that is not text, which leaves only D.
  const Case cases[] = {
      {"", 0, 0},
      {"{not json", 0, 0},
      {R"({"name": "C", "before": "A"})", 0, 0},  // not an array
      {R"([1, "x", null, {"name": "C", "before": "A"}])", 1, 0},
      {R"([{"name": "C"}, {"after": "A"}, {"name": 5, "after": "A"}, {"name": "D", "after": "B"}])", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    // A good schedule goes in first, leaving one entry in each map, so leftovers would show up in
    // the counts.
    fallwise::comicsScheduler().init(kBoth);
    EXPECT_NO_THROW(fallwise::comicsScheduler().init(c.raw));
    EXPECT_TRUE(fallwise::comicsScheduler().inited());
    EXPECT_EQ(fallwise::comicsScheduler().beforeLevels.size(), c.before);
    EXPECT_EQ(fallwise::comicsScheduler().afterLevels.size(), c.after);
  }
}

TEST_F(ComicsSchedulerTest, ALevelNamedTwiceKeepsItsFirstComics) {
  fallwise::comicsScheduler().init(R"([{"name": "C1", "after": "A"}, {"name": "C2", "after": "A"}])");
  EXPECT_EQ(fallwise::comicsScheduler().showAfter("A"), "C1");
}

TEST_F(ComicsSchedulerTest, TheShippedScheduleNamesAComicsSceneForEveryEntry) {
  fw::Resources::setRoot(fwtest::assetsDir());
  if (!fw::Resources::exists("data/comics.json")) GTEST_SKIP() << "no comics schedule yet";
  fallwise::comicsScheduler().init(fw::Resources::readText("data/comics.json"));
  for (auto* m : {&fallwise::comicsScheduler().beforeLevels, &fallwise::comicsScheduler().afterLevels})
    for (auto& [level, comics] : *m) {
      SCOPED_TRACE(comics);
      EXPECT_TRUE(fw::Resources::exists("scenes/Comics/" + comics + ".json"));
    }
}

}  // namespace
