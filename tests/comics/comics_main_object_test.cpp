/*
 * Builds comics scenes as JSON text, loads them into the engine and plays them with simulated key
 * taps, checking ComicsMainObject after chosen numbers of frames. A page with a cloud goes through
 * fly-in, typing and sub-pages, and taps count only once allowClick is set; a page without one
 * turns at a single tap. After the last page the target left in comicsScheduler() goes to
 * gameState(), either for loading at once or for an announcement scene to pass on.
 */
#include "comics/comics_main_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comics/comics_scheduler.h"
#include "core/game_state.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "test_support.h"
#include "ui/load_scene.h"
#include "ui/open_pers_message.h"
#include "ui/translator.h"

namespace {

using fallwise::ComicsMainObject;
using fallwise::LocalSettings;

// A comics scene with `pages` pages; each page with a cloud has its own cloud, text and prompt.
std::string comicsScene(const std::vector<std::string>& keys, bool clouds, const std::string& opener = "",
                        float cloudTime = 0.1f, float textTime = 0.1f) {
  // The text grows in two strings: pages holds the entries for the component, objects the scene
  // objects P0, P1 and so on that those entries refer to by path.
  std::string pages, objects;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string p = "P" + std::to_string(i);
    if (i) pages += ",";
    pages += "{\"translatorKey\": \"" + keys[i] + "\", \"graphic\": {\"ref\": \"" + p + "\"}";
    // Without clouds only the references are left out; the child objects are still built, so a
    // test can look up their text by path.
    if (clouds)
      pages += ", \"cloud\": {\"ref\": \"" + p + "/Cloud\"}, \"textDst\": {\"ref\": \"" + p +
               "/UI/Text\"}, \"pressText\": {\"ref\": \"" + p + "/UI/Press\"}";
    pages += "}";
    objects += ", {\"name\": \"" + p + "\", \"children\": [";
    objects += "{\"name\": \"Cloud\", \"position\": [2, 3, 0], \"scale\": [0.8, 0.8, 1]},";
    objects += "{\"name\": \"UI\", \"components\": [{\"type\": \"Canvas\"}], \"children\": ["
               "{\"name\": \"Text\", \"components\": [{\"type\": \"Text\", \"fontSize\": 30}]},"
               "{\"name\": \"Press\", \"components\": [{\"type\": \"Text\", \"fontSize\": 20}]}]}]}";
  }
  return "{\"version\": 1, \"objects\": ["
         "{\"name\": \"Main Camera\", \"tag\": \"MainCamera\", \"components\": [{\"type\": \"Camera\"}]},"
         "{\"name\": \"Comics\", \"components\": [{\"type\": \"ComicsMainObject\", \"cloudTime\": " +
         std::to_string(cloudTime) + ", \"textTime\": " + std::to_string(textTime) +
         ", \"color1\": [1, 0, 0, 1], \"color2\": [0, 0, 1, 1], \"persOpener\": \"" + opener +
         "\", \"pages\": [" + pages + "]}]}" + objects + "]}";
}

class ComicsPlayerTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fallwise::translator().init(R"({"one": "Hello there", "pressText": "Tap!",
      "long": "aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa",
      "ru3": "ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд ддддд"})");
  }
  void TearDown() override {
    fw::Input::reset();
    EngineTest::TearDown();
  }
  ComicsMainObject* load(const std::string& json) {
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(json, "comics_test.json", "Comics/Test"));
    return fw::Engine::instance().scene()->findObjectOfType<ComicsMainObject>();
  }
  // Holds the key for exactly one frame. The beginFrame calls on both sides are there so that each
  // tap counts as a fresh press and not as a key still held. Timed effects also move on by that
  // frame.
  void tap() {
    fw::Input::beginFrame();
    fw::Input::pressKey(fw::Key::Space);
    frames(1);
    fw::Input::releaseKey(fw::Key::Space);
    fw::Input::beginFrame();
  }
  static fw::ui::Text* text(const char* path) {
    auto* go = fw::Engine::instance().scene()->find(path);
    return go ? go->getComponent<fw::ui::Text>() : nullptr;
  }
  // Frames until the fly-in of the current page is over and typing has begun.
  void untilTyping(ComicsMainObject* c) {
    // The limit of 60 frames ends the wait on a page that never allows a tap, leaving the caller's
    // checks to fail instead of hanging.
    for (int i = 0; i < 60 && !c->allowClick; ++i) frames(1);
  }
};

TEST_F(ComicsPlayerTest, StartSetsTheLineLayoutPerLanguage) {
  struct Case {
    int lang, lineLen, lineCount;
  };
  for (Case c : {Case{0, 23, 2}, Case{LocalSettings::LANG_RUSSIAN, 25, 3}}) {
    // The language goes in before the load because the layout is chosen when the comics starts.
    fallwise::localSettings().lang = c.lang;
    auto* comics = load(comicsScene({"one"}, true));
    ASSERT_NE(comics, nullptr);
    EXPECT_EQ(comics->lineLen, c.lineLen);
    EXPECT_EQ(comics->lineCount, c.lineCount);
    EXPECT_EQ(comics->currentPage, 0);
    EXPECT_FALSE(fw::Engine::instance().scene()->find("P1") && fw::Engine::instance().scene()->find("P1")->activeSelf());
  }
}

TEST_F(ComicsPlayerTest, TheCloudFliesInFromTheLeftAndTapsWaitForIt) {
  auto* comics = load(comicsScene({"one", "one"}, true, "", 0.5f));
  auto* cloud = fw::Engine::instance().scene()->find("P0/Cloud");
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(comics->cloudFinPos, fw::Vec3(2, 3, 0));
  EXPECT_EQ(comics->cloudFinScale, fw::Vec3(0.8f, 0.8f, 1));
  // The fly-in starts 4.5 units left of the final place, at x -2.5, with width and height zero and
  // depth already 1.
  EXPECT_NEAR(cloud->transform().position().x, 2 - 4.5f, 1e-4);
  EXPECT_EQ(cloud->transform().localScale(), fw::Vec3(0, 0, 1));
  // A fly-in of 0.5 seconds takes 30 frames, so 16 frames are roughly 0.53 of it: x near -0.1 and
  // scale near 0.43, both within the tolerances below.
  frames(16);  // about half-way
  EXPECT_NEAR(cloud->transform().position().x, 2 - 4.5f * 0.5f, 0.2f);
  EXPECT_NEAR(cloud->transform().localScale().x, 0.4f, 0.05f);
  EXPECT_FALSE(comics->allowClick);
  tap();  // ignored during the fly-in
  EXPECT_EQ(comics->currentPage, 0);
  untilTyping(comics);
  EXPECT_EQ(cloud->transform().position(), fw::Vec3(2, 3, 0));
  EXPECT_EQ(cloud->transform().localScale(), fw::Vec3(0.8f, 0.8f, 1));
  EXPECT_TRUE(comics->printer.running());
  EXPECT_EQ(text("P0/UI/Press")->text, "Tap!");
}

TEST_F(ComicsPlayerTest, ATapCompletesTheTypingAndTheNextGoesOn) {
  auto* comics = load(comicsScene({"long", "one"}, true));
  untilTyping(comics);
  // Thirteen words of five letters: four fill a line of 23 and three lines fill a sub-page, so the
  // thirteenth word opens the second.
  ASSERT_EQ(comics->subPages.size(), 2u);
  auto* field = text("P0/UI/Text");
  EXPECT_EQ(field->text, "a");
  // With textTime at 0.1 seconds a letter takes about six frames.
  frames(6);
  EXPECT_EQ(field->text, "aa");
  tap();
  EXPECT_EQ(field->text, comics->subPages[0]);
  EXPECT_FALSE(comics->printer.running());
  tap();  // second sub-page
  EXPECT_EQ(comics->activeSubpage, 1);
  EXPECT_EQ(field->text, "a");
  tap();  // complete it
  EXPECT_EQ(field->text, "aaaaa");
  tap();  // next page
  EXPECT_EQ(comics->currentPage, 1);
  EXPECT_FALSE(fw::Engine::instance().scene()->find("P0")->activeSelf());
  EXPECT_TRUE(fw::Engine::instance().scene()->find("P1")->activeSelf());
  EXPECT_FALSE(comics->allowClick);  // the new cloud is flying in
}

TEST_F(ComicsPlayerTest, PagesWithoutCloudsAdvanceOnePerTapAndThenLeave) {
  fallwise::comicsScheduler().loadAfterComics = "LevelsProduction/L00_FirstFall";
  auto* comics = load(comicsScene({"one", "one", "one"}, false));
  EXPECT_TRUE(comics->allowClick);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(comics->currentPage, page);
    EXPECT_EQ(text(("P" + std::to_string(page) + "/UI/Text").c_str())->text, "");
    tap();
  }
  EXPECT_TRUE(comics->finished());
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L00_FirstFall");
  tap();  // a late tap does not leave twice
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L00_FirstFall");
}

TEST_F(ComicsPlayerTest, RussianTypesEverySubPageFiveFontPointsSmaller) {
  fallwise::localSettings().lang = LocalSettings::LANG_RUSSIAN;
  auto* comics = load(comicsScene({"ru3"}, true));
  untilTyping(comics);
  ASSERT_EQ(comics->subPages.size(), 3u);
  auto* field = text("P0/UI/Text");
  for (int sub = 0; sub < 3; ++sub) {
    EXPECT_EQ(comics->activeSubpage, sub);
    // The scene gives 30. Checking each sub-page shows that the 5 points come off once and not
    // again at every turn, which would give 20 and then 15.
    EXPECT_EQ(field->fontSize, 25);
    tap();  // complete
    EXPECT_EQ(field->text, comics->subPages[size_t(sub)]);
    // No second tap on the last sub-page, as that would end the one-page comics.
    if (sub < 2) tap();
  }
}

TEST_F(ComicsPlayerTest, ThePromptFadesBetweenItsColoursBothWays) {
  auto* comics = load(comicsScene({"one"}, true));
  auto* prompt = text("P0/UI/Press");
  frames(30);  // half a second into the first direction
  EXPECT_NEAR(prompt->color.r, 0.5f, 0.05f);
  EXPECT_NEAR(prompt->color.b, 0.5f, 0.05f);
  // 74 frames in all make about 1.23 seconds, so blue is back down to about 0.77. A fade that
  // jumped back to color1 would show about 0.23.
  frames(44);  // a little past one second: coming back from color2
  EXPECT_GT(prompt->color.b, 0.7f);
  (void)comics;
}

TEST_F(ComicsPlayerTest, AnOpenerSceneComesBetweenTheComicsAndTheNextScene) {
  fw::Resources::setRoot(fwtest::sourceDir() + "/tests/scenes");
  fallwise::comicsScheduler().loadAfterComics = "LevelsProduction/L03_Sticky";
  auto* comics = load(comicsScene({"one"}, false, "StoryAnnounce"));
  tap();
  // With an opener set, the scheduled scene waits here until the announcement is clicked away.
  EXPECT_EQ(fallwise::gameState().afterPersMessage, "LevelsProduction/L03_Sticky");
  frames(2);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "Fixtures/StoryAnnounce");
  auto* opener = fw::Engine::instance().scene()->findObjectOfType<fallwise::OpenPersMessage>();
  ASSERT_NE(opener, nullptr);
  opener->tutorClick();  // too early
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "");
  // A little over a second at 60 frames, after which the announcement accepts the click.
  frames(62);
  opener->tutorClick();
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L03_Sticky");
  (void)comics;
}

}  // namespace
