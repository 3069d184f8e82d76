#include "comics/comics_scheduler.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "test_support.h"

using fallwise::ComicsScheduler;

namespace {

class ComicsSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { ComicsScheduler::resetForTests(); }
  void TearDown() override { ComicsScheduler::resetForTests(); }
};

const char* kBoth = R"([
  {"name": "C1", "before": "A"},
  {"name": "C2", "after": "A"},
  {"name": "C3", "after": "B", "before": null}
])";

TEST_F(ComicsSchedulerTest, BeforeAndAfterOfTheSameLevelAreKeptApart) {
  EXPECT_FALSE(ComicsScheduler::inited());
  ComicsScheduler::init(kBoth);
  EXPECT_TRUE(ComicsScheduler::inited());
  EXPECT_EQ(ComicsScheduler::showBefore("A"), "C1");
  EXPECT_EQ(ComicsScheduler::showAfter("A"), "C2");
  EXPECT_EQ(ComicsScheduler::showBefore("B"), std::nullopt);
  EXPECT_EQ(ComicsScheduler::showBefore("Z"), std::nullopt);
  EXPECT_EQ(ComicsScheduler::showAfter("Z"), std::nullopt);
  EXPECT_EQ(ComicsScheduler::showBefore(""), std::nullopt);
}

TEST_F(ComicsSchedulerTest, AnObjectWithABeforeFieldIsABeforeEntryEvenWhenItIsNull) {
  // "before": null still makes it a before-entry whose level is not a text: skipped.
  ComicsScheduler::init(R"([{"name": "X", "before": null, "after": "B"}])");
  EXPECT_EQ(ComicsScheduler::showAfter("B"), std::nullopt);
  EXPECT_TRUE(ComicsScheduler::beforeLevels.empty());
}

TEST_F(ComicsSchedulerTest, LoadingTwiceLeavesTheSameMaps) {
  ComicsScheduler::init(kBoth);
  auto before = ComicsScheduler::beforeLevels;
  auto after = ComicsScheduler::afterLevels;
  ComicsScheduler::init(kBoth);
  EXPECT_EQ(ComicsScheduler::beforeLevels, before);
  EXPECT_EQ(ComicsScheduler::afterLevels, after);
  EXPECT_EQ(before.size(), 1u);
  EXPECT_EQ(after.size(), 1u);
}

TEST_F(ComicsSchedulerTest, BadSchedulesLoadWhatTheyCanAndNeverThrow) {
  struct Case {
    const char* raw;
    size_t before, after;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"{not json", 0, 0},
      {R"({"name": "C", "before": "A"})", 0, 0},  // not an array
      {R"([1, "x", null, {"name": "C", "before": "A"}])", 1, 0},
      {R"([{"name": "C"}, {"after": "A"}, {"name": 5, "after": "A"}, {"name": "D", "after": "B"}])", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    ComicsScheduler::init(kBoth);
    EXPECT_NO_THROW(ComicsScheduler::init(c.raw));
    EXPECT_TRUE(ComicsScheduler::inited());
    EXPECT_EQ(ComicsScheduler::beforeLevels.size(), c.before);
    EXPECT_EQ(ComicsScheduler::afterLevels.size(), c.after);
  }
}

TEST_F(ComicsSchedulerTest, ALevelNamedTwiceKeepsItsFirstComics) {
  ComicsScheduler::init(R"([{"name": "C1", "after": "A"}, {"name": "C2", "after": "A"}])");
  EXPECT_EQ(ComicsScheduler::showAfter("A"), "C1");
}

TEST_F(ComicsSchedulerTest, TheShippedScheduleNamesAComicsSceneForEveryEntry) {
  fw::Resources::setRoot(fwtest::assetsDir());
  if (!fw::Resources::exists("data/comics.json")) GTEST_SKIP() << "no comics schedule yet";
  ComicsScheduler::init(fw::Resources::readText("data/comics.json"));
  for (auto* m : {&ComicsScheduler::beforeLevels, &ComicsScheduler::afterLevels})
    for (auto& [level, comics] : *m) {
      SCOPED_TRACE(comics);
      EXPECT_TRUE(fw::Resources::exists("scenes/Comics/" + comics + ".json"));
    }
}

}  // namespace
