/*
 * Tests the loading screen between two scenes, from the request to leave up to the switch.
 * LoadScene::load stores the target's name in the shared game state and asks for a picture of the
 * frame being left. The screen then takes that picture, prepares the target in the background and
 * waits for the end events of two animations plus one second. A target that cannot be loaded leads
 * to the level menu after a notice, and an unbuilt level to the coming-soon screen. Most tests
 * build the screen from inline JSON and send the animation events themselves, so the timing is
 * under their control.
 */
#include "core/game_state.h"
#include "menu_test_support.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/render.h"

namespace {

using fallwise::LocalSettings;

using fallwise::LoadScene;
using fallwise::TransitionGetter;

// The loading screen without its animations: the test reports their ends.
const char* kLoader = R"({"version": 1, "objects": [
  {"name": "Loader", "components": [{"type": "LoadScene", "CanvImg": {"ref": "Capture"},
    "text": {"ref": "Loading"}, "logo": {"ref": "Logo"}, "disk": {"ref": "Disk"}}]},
  {"name": "Capture", "components": [{"type": "Image"}]},
  {"name": "Loading", "components": [{"type": "Text"}]},
  {"name": "Logo", "components": [{"type": "TransitionGetter"}]},
  {"name": "Disk", "components": [{"type": "TransitionGetter"}]}]})";

class LoadSceneTest : public uitest::MenuTest {
 protected:
  // Starts the screen at once, so a target or picture the test needs must be in the game state
  // before this call. The returned scene is gone after the switch to the next one.
  fw::Scene& loader() {
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(kLoader, "inline", "LoadScene"));
    return *fw::Engine::instance().scene();
  }
  // The size is put back here, so it is restored even when a test stops early on a failed
  // assertion.
  void TearDown() override {
    fw::Screen::setSize(1280, 720);
    uitest::MenuTest::TearDown();
  }
};

// Both orders are tried, because the last event to arrive must start the one-second wait,
// whichever animation sends it.
TEST_F(LoadSceneTest, WaitsForBothAnimationsThenOneSecond) {
  for (bool diskFirst : {true, false}) {
    SCOPED_TRACE(diskFirst);
    fallwise::gameState().loading.sceneToLoad = "LevelMenu";
    auto& s = loader();
    auto* disk = s.find("Disk")->getComponent<TransitionGetter>();
    auto* logo = s.find("Logo")->getComponent<TransitionGetter>();
    frames(90);
    // The animations' end events arrive as named messages.
    if (diskFirst) disk->gameObject().sendMessage("diskMoved");
    else logo->gameObject().sendMessage("logoMoved");
    // One and a half seconds after a single event the screen must still be there: time alone does
    // not replace the missing one.
    frames(90);
    EXPECT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
    // Loaded already and held back, so its pictures can be readied while this screen waits.
    const fw::Scene* held = fw::Engine::instance().preparedScene();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->name(), "LevelMenu");
    if (diskFirst) logo->gameObject().sendMessage("logoMoved");
    else disk->gameObject().sendMessage("diskMoved");
    // 55 frames fall short of the 60 that make one second, and ten more pass it.
    frames(55);
    EXPECT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
    frames(10);
    EXPECT_EQ(fw::SceneManager::activeSceneName(), "LevelMenu");
  }
}

TEST_F(LoadSceneTest, DropsTheCheckpointRestartsTheClockAndCaptions) {
  fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
  fw::Time::setTimeScale(0);
  auto& s = loader();
  // Checked before a frame has run, so the checkpoint, clock and caption are dealt with as the
  // screen starts. A clock left at 0 by the pause menu would otherwise hold up the timed wait.
  EXPECT_EQ(fallwise::localSettings().levelSave, nullptr);
  EXPECT_EQ(fw::Time::timeScale(), 1);
  EXPECT_EQ(s.find("Loading")->getComponent<fw::ui::Text>()->text, "Loading…");
}

TEST_F(LoadSceneTest, CaptureIsShownAndStretchedToTheScreenShape) {
  auto pic = std::make_shared<const fw::Image>(64, 36, fw::Rgba8{10, 20, 30, 255});
  // The horizontal scale is the window's shape divided by 16:9. For 1024x768 that is 1.333 / 1.778
  // = 0.75, and for 1280x800 it is 1.6 / 1.778 = 0.9.
  struct Case {
    int w, h;
    float sx;
  } cases[] = {{1280, 720, 1.0f}, {1024, 768, 0.75f}, {1280, 800, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    fw::Screen::setSize(c.w, c.h);
    // Set again in each pass, because the loading screen takes the picture out of the game state.
    fallwise::gameState().loading.lastFrame = pic;
    auto& s = loader();
    auto* capture = s.find("Capture");
    EXPECT_NEAR(capture->transform().localScale().x, c.sx, 1e-4);
    EXPECT_FLOAT_EQ(capture->transform().localScale().y, 1);
    const fw::Sprite& sp = capture->getComponent<fw::ui::Image>()->sprite;
    ASSERT_TRUE(sp.image());
    // Compares the shared pointers: the sprite must hold the same image, not a copy of it.
    EXPECT_EQ(sp.image(), pic);
    EXPECT_EQ(sp.pivot, fw::Vec2(0.5f, 0.5f));
  }
}

TEST_F(LoadSceneTest, AnUnknownTargetFallsBackToTheLevelMenu) {
  fallwise::gameState().loading.sceneToLoad = "NoSuchScene";
  auto& s = loader();
  // Calls the handlers directly; the messages used in the timing test end up in the same place.
  s.find("Disk")->getComponent<TransitionGetter>()->diskMoved();
  s.find("Logo")->getComponent<TransitionGetter>()->logoMoved();
  frames(70);
  // The screen says the level is not there yet, then goes back to the menu.
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
  EXPECT_TRUE(fw::Log::contains("LOAD FAILED NoSuchScene"));
  // Together with the 70 frames before, this outlasts both the one-second wait and the time the
  // notice stays up.
  frames(160);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LevelMenu");
}

TEST_F(LoadSceneTest, ATargetWhoseFileIsBrokenAlsoFallsBackToTheLevelMenu) {
  fwtest::TempDir dir;
  dir.write("scenes/Broken.json", R"({"version": 1, "objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
  // The resource root moves to this directory, so the menu to fall back on has to exist here too.
  // An empty one is enough.
  dir.write("scenes/LevelMenu.json", R"({"version": 1, "objects": []})");
  fw::Resources::setRoot(dir.path());
  fallwise::gameState().loading.sceneToLoad = "Broken";
  auto& s = loader();
  s.find("Disk")->getComponent<TransitionGetter>()->diskMoved();
  s.find("Logo")->getComponent<TransitionGetter>()->logoMoved();
  frames(70);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
  // The reason is logged with the file and the place in it.
  EXPECT_TRUE(fw::Log::contains(dir.file("scenes/Broken.json") + ": objects[0].components[0]: unknown component \"NoSuchType\""));
  EXPECT_TRUE(fw::Log::contains("LOAD FAILED Broken"));
  // The loading scene is still the active one here, so reading through s is valid. After the next
  // frames it would not be.
  EXPECT_EQ(s.find("Loading")->getComponent<fw::ui::Text>()->text, fallwise::translator().getKey("level_not_ready"));
  frames(160);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LevelMenu");
}

TEST_F(LoadSceneTest, LoadRemembersTheTargetAndSwitchesToTheLoadingScreen) {
  newScene("Somewhere");
  LoadScene::load("ComingSoon");
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "ComingSoon");
  // The target is stored inside the call, but the scene changes only when a frame runs.
  frames(1);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
}

TEST_F(LoadSceneTest, ShowsThePixelsOfTheFrameDrawnWhenLeaving) {
  fw::Scene& s = newScene("Somewhere");
  auto* cam = s.createObject("Cam")->addComponent<fw::Camera>();
  cam->backgroundColor = {1, 0, 0, 1};
  LoadScene::load("ComingSoon");
  // The window draws the frame being left: its pixels are what the loading screen shows.
  fw::Image drawn = fw::renderSceneToImage(s, 64, 36);
  EXPECT_FALSE(fw::frameCaptureRequested());
  frames(1);
  ASSERT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
  const fw::Sprite& sp = fw::Engine::instance().scene()->find("Capture")->getComponent<fw::ui::Image>()->sprite;
  ASSERT_TRUE(sp.image());
  EXPECT_EQ(sp.image()->bytes(), drawn.bytes());
  // The loading screen holds the only copy, gone with it.
  EXPECT_EQ(fallwise::gameState().loading.lastFrame, nullptr);
}

TEST_F(LoadSceneTest, WithNoFrameDrawnTheScreenShowsNoPictureAndKeepsNoRequest) {
  newScene("Somewhere");
  LoadScene::load("ComingSoon");
  // Nothing was rendered between the request and the switch, so the request has to be dropped, or
  // a later frame would be captured by mistake.
  frames(1);
  ASSERT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
  EXPECT_FALSE(fw::frameCaptureRequested());
  EXPECT_EQ(fw::Engine::instance().scene()->find("Capture")->getComponent<fw::ui::Image>()->sprite.image(), nullptr);
}

}  // namespace

namespace {

// Going on to a level the catalogue names but the game does not have yet ends at the coming-soon
// screen, with no line about a level not being ready.
TEST_F(LoadSceneTest, ALevelNotBuiltYetLeadsToTheComingSoonScreen) {
  fallwise::gameState().loading.sceneToLoad = "LevelsProduction/L17_NotBuiltYet";
  auto& s = loader();
  s.find("Disk")->getComponent<TransitionGetter>()->diskMoved();
  s.find("Logo")->getComponent<TransitionGetter>()->logoMoved();
  // By this frame the failing targets above still show their notice, whereas an unbuilt level has
  // already moved on.
  frames(70);
  EXPECT_EQ(fw::SceneManager::activeSceneName(), "ComingSoon");
  EXPECT_TRUE(fw::Log::contains("LEVEL NOT BUILT LevelsProduction/L17_NotBuiltYet"));
  EXPECT_FALSE(fw::Log::contains("LOAD FAILED"));
}

}  // namespace

namespace {

// Leaving a screen whose words are on a canvas (a comic page, a menu) keeps them in the picture;
// leaving a level keeps only what its cameras draw.
TEST_F(LoadSceneTest, TheCaptureKeepsTheCanvasesWhenAsked) {
  for (bool withUi : {false, true}) {
    SCOPED_TRACE(withUi);
    fw::Scene& s = newScene("Somewhere");
    s.createObject("Cam")->addComponent<fw::Camera>()->backgroundColor = {1, 0, 0, 1};
    fw::GameObject* canvas = s.createObject("Canvas");
    canvas->addComponent<fw::ui::Canvas>();
    fw::GameObject* label = s.createObject("Label");
    label->transform().setParent(&canvas->transform(), false);
    // A green label over the red camera background makes the picture with canvases differ from the
    // one without.
    label->addComponent<fw::ui::RectTransform>()->size = {400, 200};
    label->addComponent<fw::ui::Image>()->color = {0, 1, 0, 1};
    LoadScene::load("ComingSoon", withUi);
    fw::RenderOptions opts;
    opts.ui = true;
    // This first render answers the capture request and draws the canvas in both passes. Without
    // withUi the stored picture must still leave the canvas out.
    fw::Image drawn = fw::renderSceneToImage(s, 64, 36, opts);
    opts.ui = false;
    fw::Image camerasOnly = fw::renderSceneToImage(s, 64, 36, opts);
    // If the two pictures were equal, the comparison below would pass whichever one had been kept.
    ASSERT_NE(drawn.bytes(), camerasOnly.bytes());
    ASSERT_TRUE(fallwise::gameState().loading.lastFrame);
    EXPECT_EQ(fallwise::gameState().loading.lastFrame->bytes(), withUi ? drawn.bytes() : camerasOnly.bytes());
    // Lets the switch happen, so the loading screen takes this picture before the next pass asks
    // for another.
    frames(1);
  }
}

}  // namespace
