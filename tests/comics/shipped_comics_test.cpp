// Every shipped comics plays through in both languages: its page texts exist, taps reach the
// end, and it hands over to the scene the schedule asked for (through the right announcement).
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "comics/comics_main_object.h"
#include "comics/comics_scheduler.h"
#include "platform/json/json_node.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/load_scene.h"
#include "ui/open_pers_message.h"
#include "ui/translator.h"

namespace {

using fallwise::ComicsMainObject;
using fallwise::ComicsScheduler;
using fallwise::LocalSettings;
using fallwise::Translator;

struct Shipped {
  const char* comics;
  const char* after;   // the level it follows ("" for the opening comics)
  const char* opener;  // announcement scene, or ""
};
// The expected schedule is written out here, so that a change in the shipped data shows up as a
// failure.
const Shipped kShipped[] = {
    {"Intro", "", ""},
    {"AfterLevel2", "L02_LooseEnds", "PersOpen/OpenGirl"},
    {"AfterLevel6", "L06_Magnetic", "PersOpen/OpenFat"},
    {"AfterLevel10", "L10_Crossfire", "PersOpen/OpenCaptain"},
    {"Finale", "L16_TheEye", ""},
};

// WithParamInterface stands beside EngineTest because that base already brings in the test class;
// the parameter is the language code.
class ShippedComicsTest : public fwtest::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::string lang = GetParam();
    fallwise::localSettings().lang = lang == "ru" ? LocalSettings::LANG_RUSSIAN : 0;
    ASSERT_TRUE(fallwise::translator().init(fw::Resources::readText("data/lang/" + lang + ".json")));
    // The story texts are a second table merged into the one just loaded, so init() must come
    // first.
    ASSERT_TRUE(fallwise::translator().merge(fw::Resources::readText("data/lang/" + lang + "_story.json")));
    fallwise::comicsScheduler().init(fw::Resources::readText("data/comics.json"));
  }
  void TearDown() override {
    fw::Input::reset();
    EngineTest::TearDown();
  }
  void tap() {
    fw::Input::beginFrame();
    fw::Input::pressKey(fw::Key::Return);
    frames(1);
    fw::Input::releaseKey(fw::Key::Return);
    fw::Input::beginFrame();
  }
};

TEST_P(ShippedComicsTest, PlaysThroughAndHandsOver) {
  for (const Shipped& s : kShipped) {
    SCOPED_TRACE(s.comics);
    // This has to come before the hand-over target is set below; the schedule loaded in SetUp is
    // still there afterwards, as the next checks show.
    fw::Engine::instance().reset();  // drops the previous comics' hand-over
    if (*s.after) {
      EXPECT_EQ(fallwise::comicsScheduler().showAfter(s.after), s.comics);
    } else {
      EXPECT_EQ(fallwise::comicsScheduler().showBefore("L00_FirstFall"), s.comics);
    }
    fallwise::comicsScheduler().loadAfterComics = "LevelsProduction/Next";
    // Cleared so that a target left by the previous comics cannot satisfy the final checks.
    fallwise::gameState().loading.sceneToLoad.clear();
    fallwise::gameState().afterPersMessage.clear();
    fw::Engine::instance().setScene(fw::SceneLoader::load(std::string("Comics/") + s.comics));
    auto* comics = fw::Engine::instance().scene()->findObjectOfType<ComicsMainObject>();
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->persOpener, s.opener);
    if (*s.opener) {
      EXPECT_TRUE(fw::SceneManager::exists(s.opener)) << s.opener;
    }
    ASSERT_GE(comics->pages.size(), 2u);
    for (auto& page : comics->pages) {
      // A text starting with '#' counts as missing from the tables.
      EXPECT_NE(fallwise::translator().getKey(page.translatorKey)[0], '#') << page.translatorKey;
      ASSERT_TRUE(page.graphic && page.cloud && page.textDst) << page.translatorKey;
    }
    int taps = 0;
    // The limit of 100 taps stops a comics that gets stuck; the failure message then tells where
    // it stood.
    while (!comics->finished() && taps < 100) {
      // Gives the fly-in time to end so that the tap is heard. A tap then either completes the
      // typing or moves on, so a sub-page can take two rounds of this loop.
      frames(40);
      // Typed text stays inside the line layout.
      if (comics->activeSubpage < int(comics->subPages.size())) {
        const std::string& sub = comics->subPages[size_t(comics->activeSubpage)];
        // There is one line more than there are line breaks, and lineCount is in effect the number
        // of breaks allowed: 2 gives three lines in English, 3 gives four in Russian.
        int lines = 1;
        for (char c : sub) lines += c == '\n';
        EXPECT_LE(lines, comics->lineCount + 1);
      }
      tap();
      ++taps;
    }
    EXPECT_TRUE(comics->finished()) << "page " << comics->currentPage << " sub " << comics->activeSubpage << " taps " << taps << " allow " << comics->allowClick;
    // An opener sends the target by way of afterPersMessage; without one it is set for loading
    // directly.
    if (*s.opener) {
      EXPECT_EQ(fallwise::gameState().afterPersMessage, "LevelsProduction/Next");
    } else {
      EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/Next");
    }
  }
}

// The last argument names the runs en and ru instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedComicsTest, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ShippedStoryTables, BothLanguagesHaveTheSameKeys) {
  // This test has no fixture, so it sets the root itself. Both directions are walked because
  // either one alone would miss keys that only the other table has.
  fw::Resources::setRoot(fwtest::assetsDir());
  auto en = fw::JsonNode::parse(fw::Resources::readText("data/lang/en_story.json"));
  auto ru = fw::JsonNode::parse(fw::Resources::readText("data/lang/ru_story.json"));
  for (auto it = en.begin(); it != en.end(); ++it) EXPECT_TRUE(ru.contains(it.key())) << it.key();
  for (auto it = ru.begin(); it != ru.end(); ++it) EXPECT_TRUE(en.contains(it.key())) << it.key();
}

}  // namespace
