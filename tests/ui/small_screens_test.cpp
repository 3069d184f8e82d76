/*
 * Checks the smaller screens and the helpers around them by building a bare scene or loading a
 * shipped one, stepping frames and reading the components afterwards. Where a screen leads on
 * through the loading screen, the test reads the requested name in
 * gameState().loading.sceneToLoad; an empty name means nothing was requested that way. Window
 * size, device language and the social SDK are shared by the whole process, so the fixture puts
 * them back after each test. Frame counts matter, as several components do their work only some
 * frames after they are created.
 */
#include "core/game_state.h"
#include "core/screen_utils.h"
#include "effects/scenery.h"
#include "menu_test_support.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/device/device.h"
#include "platform/engine/app_config.h"
#include "platform/social/social_sdk.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "ui/blur_panel.h"
#include "ui/coming_soon.h"
#include "ui/game_settings.h"
#include "ui/init_static_objects.h"
#include "ui/open_pers_message.h"
#include "ui/start_stop_anim.h"
#include "tutorial/tutorial.h"

namespace {

using fallwise::LocalSettings;

class SmallScreensTest : public uitest::MenuTest {
 protected:
  // The overrides are undone before the base class tears down. 1280x720 is the size other tests in
  // this program expect to start from.
  void TearDown() override {
    fw::Device::resetForTests();
    fw::SocialSdk::resetForTests();
    fw::AppConfig::sceneOverride.clear();
    fw::Screen::setSize(1280, 720);
    uitest::MenuTest::TearDown();
  }
};

TEST_F(SmallScreensTest, ComingSoonCaptionsAndGoesBackWithoutTheLoadingScreen) {
  fw::Engine::instance().loadNow("ComingSoon");
  auto* cs = fw::Engine::instance().scene()->findObjectOfType<fallwise::ComingSoon>();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->head->getComponent<fw::ui::Text>()->text, "More levels coming soon");
  EXPECT_EQ(cs->rateBtn->getComponent<fw::ui::Text>()->text, "Rate the game");
  cs->toMenu();
  frames(1);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LevelMenu");
  // An empty request together with the new active scene shows that toMenu() switched directly.
  EXPECT_TRUE(fallwise::gameState().loading.sceneToLoad.empty());
}

TEST_F(SmallScreensTest, StoreLinkComesFromTheSettingsPerPlatform) {
  // Expected links are read from the same settings the screen uses, so editing a link needs no
  // change here. A missing platform entry makes at() throw and fails the test.
  const auto& links = fallwise::gameSettings().storeLinks;
  EXPECT_EQ(fallwise::ComingSoon::storeLink("IPhonePlayer"), links.at("IPhonePlayer"));
  EXPECT_EQ(fallwise::ComingSoon::storeLink("Linux"), links.at("Linux"));
  // Any other platform gets the Android market link.
  EXPECT_EQ(fallwise::ComingSoon::storeLink("Toaster"), links.at("Android"));
}

TEST_F(SmallScreensTest, AnnouncementIgnoresTapsInItsFirstSecond) {
  // Names the scene that the accepted tap must ask for at the end.
  fallwise::gameState().afterPersMessage = "LevelsProduction/L04_Needles";
  fw::Engine::instance().loadNow("OpenGirl");
  auto* m = fw::Engine::instance().scene()->findObjectOfType<fallwise::OpenPersMessage>();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->grad->activeSelf());  // our devices are never strong
  // The two taps fall at 55 and 65 frames, on either side of the limit. The first must leave no
  // request behind, or the second check would prove nothing.
  frames(55);
  m->tutorClick();
  EXPECT_TRUE(fallwise::gameState().loading.sceneToLoad.empty());
  frames(10);
  m->tutorClick();
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L04_Needles");
}

TEST_F(SmallScreensTest, ScreenFittingWidensCamerasOncePerSceneAndFollowsTheWindow) {
  struct Case {
    int w, h;
    // Expected half-height of a camera that starts at 5: 4:3 widens it by 1.3 to 6.5, 16:10 to
    // about 5.58, and 16:9 leaves it as it is.
    float size;
  } cases[] = {{2048, 1536, 6.5f}, {1280, 800, 5 * 1.1169649f}, {1920, 1080, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    fw::Screen::setSize(c.w, c.h);
    // Each size needs a scene of its own, because the fitting is done once per scene.
    auto& s = newScene();
    auto* cam = s.createObject("Cam")->addComponent<fw::Camera>();
    auto* off = s.createObject("Off")->addComponent<fw::Camera>();
    off->setEnabled(false);
    fallwise::Utils::fixCamerasSize();
    fallwise::Utils::fixCamerasSize();  // a second call in the same scene changes nothing
    EXPECT_FLOAT_EQ(cam->orthographicSize, c.size);
    EXPECT_FLOAT_EQ(off->orthographicSize, 5);  // disabled cameras are left alone
  }
  // The window turns from 16:9 to 4:3 and back.
  fw::Screen::setSize(1280, 720);
  auto& s = newScene();
  auto* cam = s.createObject("Cam")->addComponent<fw::Camera>();
  fallwise::Utils::fixCamerasSize();
  fw::Screen::setSize(1024, 768);
  // fixCamerasSize() is not called again: the running frame must notice the new window size by
  // itself.
  frames(1);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 6.5f);
  fw::Screen::setSize(1280, 720);
  frames(1);
  // Back to exactly 5, so the size is worked out from the original one and does not build up over
  // repeated resizes.
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5);
}

TEST_F(SmallScreensTest, StartStopAnimFreezesOnlyASkeleton) {
  auto& s = newScene();
  auto* plain = s.createObject("Plain")->addComponent<fallwise::StartStopAnim>();
  auto* skelObj = s.createObject("Skel");
  auto* skel = skelObj->addComponent<fw::SkeletonAnimation>();
  auto* ssa = skelObj->addComponent<fallwise::StartStopAnim>();
  plain->stop();  // no skeleton: ignored
  ssa->stop();
  EXPECT_EQ(skel->timeScale, 0);
  // Registers with the level manager once one exists.
  auto* lm = s.createObject("Level")->addComponent<fallwise::LevelManager>();
  // The manager is created after both components, so they have to keep looking for it. The one
  // without a skeleton registers too, which makes two.
  frames(2);
  ASSERT_EQ(lm->startStop.size(), 2u);
}

TEST_F(SmallScreensTest, BlurPanelClearsItselfAndShowsTheGradientBackdrop) {
  auto& s = newScene();
  auto* canvas = s.createObject("Canvas");
  canvas->addComponent<fw::ui::Canvas>();
  auto* panel = s.createObject("Panel", &canvas->transform());
  auto* img = panel->addComponent<fw::ui::Image>();
  img->color = fw::Color(0, 0, 0, 0.6f);
  panel->addComponent<fallwise::BlurPanel>();
  // No frame has run yet: the image must turn clear as soon as the panel is added, or its dark
  // colour would be drawn once.
  EXPECT_EQ(img->color, fw::Color(0, 0, 0, 0));
  frames(3);
  EXPECT_NE(panel->getComponent<fallwise::BlurPanel>(), nullptr);  // waits for a backdrop
  auto* grad = s.createObject("Grad");
  // The child is made before GradBack is added, because adding it is what hides the children
  // already there.
  auto* child = s.createObject("G", &grad->transform());
  grad->addComponent<fallwise::GradBack>();
  EXPECT_FALSE(child->activeSelf());
  frames(2);
  EXPECT_TRUE(child->activeSelf());
  // Once the backdrop is showing, the panel's component has no more to do and removes itself.
  EXPECT_EQ(panel->getComponent<fallwise::BlurPanel>(), nullptr);
}

TEST_F(SmallScreensTest, StartUpPicksTheLanguageTable) {
  struct Case {
    const char* lang;
    bool dev, force;
    const char* play;
  } cases[] = {
      {"en", false, false, "Play"},
      {"ru", false, false, "Играть"},
      {"en", true, true, "Играть"},   // development build forcing Russian
      {"en", false, true, "Play"},    // a release build ignores the forced language
      {"de", false, false, "Play"},   // any other language: English
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lang << c.dev << c.force);
    fw::Device::setLanguageOverride(c.lang);
    fw::Time::setDevelopmentBuild(c.dev);
    // Set to something other than Man, so the check below proves that start-up chose the
    // character.
    fallwise::localSettings().playerType = LocalSettings::PlayerType::Fat;
    fallwise::gameState().startedUp = false;  // each case is a run of its own
    auto& s = newScene("Start");
    auto* go = s.createObject("Init");
    auto* btn = s.createObject("PlayText");
    btn->addComponent<fw::ui::Text>();
    // Adding the component would otherwise wake it at once, before its tables, button and language
    // flags are filled in. With waking deferred, wake() runs the start-up on a complete object.
    s.setDeferAwake(true);
    auto* init = go->addComponent<fallwise::InitStaticObjects>();
    init->TranslatorEN = {"data/lang/en.json", fw::Resources::readText("data/lang/en.json")};
    init->TranslatorRU = {"data/lang/ru.json", fw::Resources::readText("data/lang/ru.json")};
    init->PlayBtnText = btn;
    init->UseForceLang = c.force;
    // Given in every case, so that UseForceLang and the development flag alone decide whether it
    // counts.
    init->ForceLang = LocalSettings::LANG_RUSSIAN;
    s.setDeferAwake(false);
    s.wake(*go);
    EXPECT_EQ(btn->getComponent<fw::ui::Text>()->text, c.play);
    EXPECT_EQ(fallwise::localSettings().playerType, LocalSettings::PlayerType::Man);
    EXPECT_EQ(fallwise::translator().getKey("play"), c.play);
    EXPECT_TRUE(fw::SocialSdk::isInitialized());
    // The SDK's locale stays the same in the Russian cases: it does not follow the game's
    // language.
    EXPECT_EQ(fw::SocialSdk::locale(), "en_US");
    // A lower bound, since the SDK is reset only in TearDown and activations may add up over the
    // cases.
    EXPECT_GE(fw::SocialSdk::activationCount(), 1);
  }
}

}  // namespace

namespace {

// Strict comparisons, so rectangles that merely share an edge do not meet: with x 0 and width 10
// against x 10, the test 10 < 10 fails.
bool rectsMeet(const fw::ui::Rect& a, const fw::ui::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// For failure messages only; fractions are cut off, so 12.9 prints as 12.
std::string rectText(const fw::ui::Rect& r) {
  return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
         std::to_string(int(r.h)) + ")";
}

// The tutorial windows of the first level, with two pictures and with one, at every window shape:
// the panel on screen and clear of the pause button, and nothing inside it over anything else.
TEST_F(SmallScreensTest, TutorialWindowsKeepClearOfThePauseButtonAndOfThemselves) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1920, 1080},
                      std::pair{2560, 1080}, std::pair{720, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    fw::Screen::setSize(w, h);
    fw::Engine::instance().loadNow("LevelsProduction/L00_FirstFall");
    frames(3);
    fw::Scene& s = *fw::Engine::instance().scene();
    fw::GameObject* pause = s.find("LevelUI/PauseBtn");
    ASSERT_NE(pause, nullptr);
    const fw::ui::Rect button = fw::ui::placementOf(*pause).screenBounds();
    for (int window = 0; window < 2; ++window) {
      // Looked up again on each pass, because the click that ends a pass moves on to the next
      // window.
      auto* t = s.findObjectOfType<fallwise::Tutorial>();
      ASSERT_NE(t, nullptr) << window;
      frames(1);
      auto bounds = [](fw::GameObject* go) { return fw::ui::placementOf(*go).screenBounds(); };
      // The panel is whatever holds the header, so the header must stay its direct child.
      fw::ui::Rect panel = bounds(&t->header->transform().parent()->gameObject());
      EXPECT_GE(panel.x, 0);
      EXPECT_GE(panel.y, 0);
      EXPECT_LE(panel.x + panel.w, float(w));
      EXPECT_LE(panel.y + panel.h, float(h));
      EXPECT_FALSE(rectsMeet(panel, button)) << "panel " << rectText(panel) << " pause " << rectText(button);
      std::vector<fw::GameObject*> parts = {t->header.get(), t->body.get(), t->clickToNext.get()};
      // Pictures count only while active: a hidden one still has bounds and could seem to cover
      // something. The second window shows fewer of them.
      for (auto* go : {t->pic1.get(), t->pic2.get(), t->frameBig.get()})
        if (go->activeSelf()) parts.push_back(go);
      // Each pair is compared once, with j starting after i; five parts make ten pairs.
      for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(rectsMeet(bounds(parts[i]), bounds(parts[j])))
              << parts[i]->name() << " " << rectText(bounds(parts[i])) << " over " << parts[j]->name() << " "
              << rectText(bounds(parts[j]));
      t->click();
      frames(2);
    }
    // Drops the level so that the next window size starts again from the first tutorial window.
    fw::Engine::instance().reset();
  }
}

}  // namespace
