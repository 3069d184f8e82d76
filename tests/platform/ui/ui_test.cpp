/*
 * Tests canvas layout, drawing and pointer input of the UI. Elements are placed in reference units
 * that the canvas scales to the window, and the tests compare the resulting pixel rectangles or
 * rendered pixels. For input, each frame feeds a touch or wheel step and then runs the engine,
 * which passes it to the topmost element; buttons and scroll strips answer by sending named
 * messages to a target object. A probe component counts those messages and the raw pointer events.
 * Screen and UI state are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "test_support.h"

using namespace fw;
using namespace fw::ui;

namespace {

// Counts what a UI element receives, and answers a named message from button actions.
class PointerProbe : public Component, public PointerHandler {
  FW_COMPONENT(PointerProbe)
 public:
  int downs = 0, ups = 0, exits = 0, clicks = 0, hits = 0;
  std::string lastArg;
  // Starts at -1, so that "never called" differs from a scroll value of 0.
  float lastFloat = -1;
  void onPointerDown(const PointerEvent&) override { ++downs; }
  void onPointerUp(const PointerEvent&) override { ++ups; }
  void onPointerExit(const PointerEvent&) override { ++exits; }
  void onPointerClick(const PointerEvent&) override { ++clicks; }
  void hit() { ++hits; }
  void hitWith(std::string s) {
    ++hits;
    lastArg = s;
  }
  void scrolled(float v) { lastFloat = v; }
};

}  // namespace

// Ties message names to methods, so that an action's string, set in code or read from a scene
// file, can reach them. The scene file test also creates the probe by its type name.
FW_REGISTER(PointerProbe, fw::Component) {
  t.message("hit", &PointerProbe::hit);
  t.message("hitWith", &PointerProbe::hitWith);
  t.message("scrolled", &PointerProbe::scrolled);
}

namespace {

class UiTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UISystem::reset();
    // At 1280x720 the scale is 1, so in tests that keep this size reference units and pixels are
    // the same numbers.
    Screen::setSize(1280, 720);
  }
  void TearDown() override {
    Screen::setSize(1280, 720);
    EngineTest::TearDown();
  }
  GameObject* canvas(Scene& s, const char* name = "Canvas", int order = 0) {
    GameObject* go = s.createObject(name);
    go->addComponent<Canvas>()->sortOrder = order;
    return go;
  }
  // Makes an element whose pivot lies at pos from the anchor point in the parent, with y running
  // up. For example, anchor and pivot {1, 1} with pos {-10, -10} put its top-right corner 10 units
  // inside the parent's.
  GameObject* element(Scene& s, GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos) {
    GameObject* go = s.createObject(name, &parent->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->setAnchor(anchor);
    rt->pivot = pivot;
    rt->size = size;
    go->transform().setLocalPosition({pos.x, pos.y, 0});
    return go;
  }
  GameObject* button(Scene& s, GameObject* parent, const char* name, Vec2 pos) {
    GameObject* go = element(s, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, pos);
    go->addComponent<ui::Image>();
    go->addComponent<Button>();
    return go;
  }
  // One engine frame with the input set by `feed`.
  template <class F>
  void frame(F feed) {
    // The order matters: a new input frame begins, feed fills it, and only then does the engine
    // frame read it.
    Input::beginFrame();
    feed();
    frames(1);
  }
  void frame() {
    frame([] {});
  }
};

}  // namespace

TEST_F(UiTest, ReferenceSpaceScalesToTheWindow) {
  struct Case {
    int w, h;
    Canvas::ScaleMode mode;
    float scale;
  };
  // MatchHeight divides the height by 720, but keeps at least 960 units across: 1280x1024 would
  // give 1024 / 720 = 1.42 and only 900 units, so 1280 / 960 = 1.33 is used. Fit takes the smaller
  // of width / 1280 and height / 720: for 1024x768 that is 0.8, not 1.07.
  const Case cases[] = {
      {1280, 720, Canvas::ScaleMode::MatchHeight, 1.0f},     {1024, 768, Canvas::ScaleMode::MatchHeight, 768 / 720.0f},
      {1920, 1200, Canvas::ScaleMode::MatchHeight, 1200 / 720.0f}, {1280, 720, Canvas::ScaleMode::Fit, 1.0f},
      {1024, 768, Canvas::ScaleMode::Fit, 0.8f},             {1920, 1200, Canvas::ScaleMode::Fit, 1.5f},
      // Narrower than 4:3 the canvas stays 960 wide.
      {1280, 1024, Canvas::ScaleMode::MatchHeight, 1280 / 960.0f}, {720, 1280, Canvas::ScaleMode::MatchHeight, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + enumName(c.mode));
    Screen::setSize(c.w, c.h);
    Scene& s = newScene();
    GameObject* cv = canvas(s);
    cv->getComponent<Canvas>()->scaleMode = c.mode;
    EXPECT_FLOAT_EQ(cv->getComponent<Canvas>()->scaleFactor(), c.scale);
    const float f = c.scale;
    // Centred, moved right 100 and up 50.
    Rect r = placementOf(*element(s, cv, "Mid", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {100, 50})).screenBounds();
    // The move right by 100 and half the width of 200 cancel out, so the left edge lies on the
    // window's centre line; the bottom edge does the same with 50 and half of 100.
    EXPECT_NEAR(r.x, c.w / 2.0f + 100 * f - 100 * f, 0.01f);
    EXPECT_NEAR(r.y, c.h / 2.0f + 50 * f - 50 * f, 0.01f);
    EXPECT_NEAR(r.w, 200 * f, 0.01f);
    EXPECT_NEAR(r.h, 100 * f, 0.01f);
    // Pinned to the top-right corner, 10 units in.
    r = placementOf(*element(s, cv, "Corner", {1, 1}, {1, 1}, {80, 40}, {-10, -10})).screenBounds();
    EXPECT_NEAR(r.x + r.w, c.w - 10 * f, 0.01f);
    EXPECT_NEAR(r.y + r.h, c.h - 10 * f, 0.01f);
    // Stretched over the whole canvas (no RectTransform): the window itself.
    GameObject* full = s.createObject("Full", &cv->transform());
    EXPECT_EQ(placementOf(*full).screenBounds(), (Rect{0, 0, float(c.w), float(c.h)}));
    // A child moved "up by 100" moves 100 reference units, whatever the window.
    GameObject* child = element(s, full, "Child", {0.5f, 0}, {0.5f, 0}, {10, 10}, {0, 0});
    // Only the difference is checked, so the parent's own position does not matter: 100 units are
    // 80 pixels at a scale of 0.8.
    float y0 = placementOf(*child).screenBounds().y;
    child->transform().setLocalPosition({0, 100, 0});
    EXPECT_NEAR(placementOf(*child).screenBounds().y - y0, 100 * f, 0.01f);
  }
}

TEST_F(UiTest, ScaleAndStretchFollowTheParent) {
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* panel = element(s, cv, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0});
  panel->transform().setLocalScale({0.5f, 0.5f, 1});
  auto* rt = s.createObject("Bar", &panel->transform())->addComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  // The anchors span the panel's whole width along its bottom edge. On a stretched axis size is
  // added to that span, so -20 gives 400 - 20 = 380 units; on the other axis it is the plain
  // height.
  rt->anchorMax = {1, 0};
  rt->pivot = {0.5f, 0};
  rt->size = {-20, 30};  // 20 narrower than the panel, 30 high
  Rect r = placementOf(rt->gameObject()).screenBounds();
  EXPECT_NEAR(r.w, (400 - 20) * 0.5f, 0.01f);
  EXPECT_NEAR(r.h, 30 * 0.5f, 0.01f);
  // The panel's 400 units shrink to 200 pixels around 640, so it starts at 540. The bar is 190
  // pixels wide and centred in it, which leaves 5 at each side: 545.
  EXPECT_NEAR(r.x, 640 - 100 + 5, 0.01f);
  EXPECT_NEAR(r.y, 360 - 50, 0.01f);
}

TEST_F(UiTest, CanvasDrawsImagesInReferenceUnitsAtAnyWindowSize) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1920, 1200}}) {
    Screen::setSize(w, h);
    Scene& s = newScene();
    GameObject* cv = canvas(s);
    GameObject* box = element(s, cv, "Box", {0, 0}, {0, 0}, {100, 50}, {20, 10});
    box->addComponent<ui::Image>()->color = {0, 1, 0, 1};
    // Both fw and fw::ui have an Image, and both namespaces are opened above, so the name must be
    // qualified.
    fw::Image img = renderSceneToImage(s, w, h);
    // Holds for these three windows because none is narrower than 4:3; below that the width would
    // set the scale.
    float f = h / 720.0f;
    // Image rows run top-down; reference y runs up from the bottom.
    int px = int(std::lround((20 + 50) * f)), py = h - 1 - int(std::lround((10 + 25) * f));
    // Samples the middle of the box: at 1280x720 that is x = 70 and row 720 - 1 - 35 = 684.
    EXPECT_GT(img.pixel(px, py).g, 250) << w << "x" << h;
    // The box ends at 20 + 100 = 120 units, so 130 lies just outside it.
    EXPECT_LT(img.pixel(int(std::lround(130 * f)), py).g, 10);  // right of the box
    cv->setActive(false);                                      // hidden canvas draws nothing
    EXPECT_LT(renderSceneToImage(s, w, h).pixel(px, py).g, 10);
  }
}

TEST_F(UiTest, TextRendersCyrillicAndWrapsWithinItsWidth) {
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* a = element(s, cv, "A", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 400}, {0, 0});
  auto* t = a->addComponent<Text>();
  t->text = "Привет";
  t->fontSize = 40;
  // Renders the scene afresh and measures the rows between the highest and lowest bright pixel, so
  // it gives the height of the drawn letters, not of the frame around them.
  auto height = [&] {
    fw::Image img = renderSceneToImage(s, 1280, 720);
    int top = 720, bottom = -1, lit = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (img.pixel(x, y).r > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          ++lit;
        }
    // With nothing drawn the result would be -1 - 720 = -721, so missing glyphs are caught here
    // first.
    EXPECT_GT(lit, 100);
    return bottom - top;
  };
  int one = height();
  t->text = "Привет, мир! Это длинная строка, которая не помещается в узкую рамку.";
  a->getComponent<RectTransform>()->size = {200, 400};
  int wrapped = height();
  // The frame is now 200 units wide instead of 1000, so the long sentence has to break into
  // several lines to pass three times the height of one word.
  EXPECT_GT(wrapped, one * 3);
}

TEST_F(UiTest, ButtonClicksOnlyWhenPressedAndReleasedInside) {
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* target = s.createObject("Target");
  auto* probe = target->addComponent<PointerProbe>();
  GameObject* b = button(s, cv, "Btn", {0, 0});  // pixels 540..740 x 310..410
  b->getComponent<Button>()->onClick.push_back({Ref<GameObject>(target), "hit", {}});
  // This probe sits on the button itself and sees the raw pointer events, while the one on the
  // target only gets the onClick message.
  auto* seen = b->addComponent<PointerProbe>();
  int codeClicks = 0;
  b->getComponent<Button>()->addListener([&] { ++codeClicks; });

  struct Step {
    Vec2 down, move, up;
    int clicks, exits;
  };
  const Step steps[] = {
      {{640, 360}, {650, 365}, {650, 365}, 1, 0},  // inside all along
      {{640, 360}, {900, 360}, {900, 360}, 0, 1},  // dragged off: cancelled
      {{640, 360}, {900, 360}, {640, 360}, 0, 1},  // dragged off and back: still cancelled
      {{100, 100}, {640, 360}, {640, 360}, 0, 0},  // went down outside
  };
  for (const Step& st : steps) {
    // The counters run on through all steps, so each step is judged by its difference.
    int clicks0 = probe->hits, exits0 = seen->exits;
    frame([&] { Input::touchAt(st.down); });
    EXPECT_EQ(b->getComponent<Button>()->isPressed(), st.down.x == 640);
    frame([&] { Input::touchAt(st.move); });
    // The last position and the release fall in the same frame, so the button must judge the
    // release by the new position.
    frame([&] {
      Input::touchAt(st.up);
      Input::releaseTouch();
    });
    EXPECT_FALSE(b->getComponent<Button>()->isPressed());
    EXPECT_EQ(probe->hits - clicks0, st.clicks) << st.down.x << "," << st.move.x;
    EXPECT_EQ(seen->exits - exits0, st.exits);
  }
  EXPECT_EQ(codeClicks, 1);
  // Three of the four presses start on the button. It gets the matching up each time, even when
  // the pointer is released at x = 900, outside it.
  EXPECT_EQ(seen->downs, 3);
  EXPECT_EQ(seen->ups, 3);

  b->getComponent<Button>()->interactable = false;
  frame([] { Input::touchAt({640, 360}); });
  frame([] { Input::releaseTouch(); });
  EXPECT_EQ(probe->hits, 1);
}

TEST_F(UiTest, TopMostElementTakesThePointer) {
  Scene& s = newScene();
  GameObject* back = canvas(s, "Back", 0);
  GameObject* front = canvas(s, "Front", 5);
  GameObject* target = s.createObject("Target");
  auto* probe = target->addComponent<PointerProbe>();
  button(s, back, "Under", {0, 0})->getComponent<Button>()->onClick.push_back({Ref<GameObject>(target), "hitWith", {std::string("under")}});
  // The cover is 300x300 around the same centre, so it hides the whole 200x100 button. It has no
  // handler of its own and still takes the pointer, because its image is a raycast target.
  GameObject* cover = element(s, front, "Cover", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {0, 0});
  auto* img = cover->addComponent<ui::Image>();
  frame([] { Input::touchAt({640, 360}); });
  frame([] { Input::releaseTouch(); });
  EXPECT_EQ(probe->hits, 0);  // the cover blocks it
  // Now the pointer passes through the cover to the canvas with the lower sort order.
  img->raycastTarget = false;
  frame([] { Input::touchAt({640, 360}); });
  frame([] { Input::releaseTouch(); });
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(probe->lastArg, "under");
}

TEST_F(UiTest, ScriptPressFindsShownPressableButtonsByNameOrCaption) {
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* target = s.createObject("Target");
  auto* probe = target->addComponent<PointerProbe>();
  GameObject* next = button(s, cv, "NextBtn", {0, 0});
  next->getComponent<Button>()->onClick.push_back({Ref<GameObject>(target), "hitWith", {std::string("next")}});
  GameObject* cap = s.createObject("Caption", &next->transform());
  cap->addComponent<Text>()->text = "Дальше";
  GameObject* locked = button(s, cv, "Locked", {0, 200});
  locked->getComponent<Button>()->interactable = false;
  locked->getComponent<Button>()->onClick.push_back({Ref<GameObject>(target), "hitWith", {std::string("locked")}});

  // The object is called "NextBtn", so names match whatever the letter case. The caption used next
  // comes from the Text on the button's child.
  EXPECT_TRUE(UISystem::pressByText(s, "nextbtn"));
  EXPECT_EQ(probe->lastArg, "next");
  EXPECT_TRUE(UISystem::pressByText(s, "Дальше"));
  EXPECT_EQ(probe->hits, 2);
  // The button exists and is shown, but is not interactable, so the press is refused; the
  // unchanged count at the end shows its action never ran.
  EXPECT_FALSE(UISystem::pressByText(s, "Locked"));
  EXPECT_FALSE(UISystem::pressByText(s, "Nothing"));
  cv->setActive(false);
  EXPECT_FALSE(UISystem::pressByText(s, "NextBtn"));
  EXPECT_EQ(probe->hits, 2);
}

TEST_F(UiTest, ScrollStripFollowsDragAndWheelAndCancelsTheButtonUnder) {
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* target = s.createObject("Target");
  auto* probe = target->addComponent<PointerProbe>();
  GameObject* strip = element(s, cv, "Strip", {0.5f, 0.5f}, {0.5f, 0.5f}, {1280, 300}, {0, 0});
  strip->addComponent<ui::Image>();
  auto* sr = strip->addComponent<ScrollRect>();
  // A drag changes the value by its distance over this range: 640 to 440 is 200 pixels to the
  // left, so 200 / 1000 = 0.2. The stretch before the drag threshold counts too.
  sr->dragRange = 1000;
  sr->wheelStep = 0.1f;
  sr->onValueChanged.push_back({Ref<GameObject>(target), "scrolled", {}});
  GameObject* b = button(s, strip, "Level", {0, 0});
  b->getComponent<Button>()->onClick.push_back({Ref<GameObject>(target), "hit", {}});

  frame([] { Input::touchAt({640, 360}); });
  frame([] { Input::touchAt({540, 360}); });  // 100 px left: past the drag threshold
  frame([] { Input::touchAt({440, 360}); });
  frame([] { Input::releaseTouch(); });
  EXPECT_NEAR(sr->value, 0.2f, 1e-4f);
  EXPECT_NEAR(probe->lastFloat, 0.2f, 1e-4f);
  EXPECT_EQ(probe->hits, 0);

  frame([] { Input::addWheel(-1); });  // a notch down moves on
  EXPECT_NEAR(sr->value, 0.3f, 1e-4f);
  // Ten notches back would give 0.3 - 10 * 0.1 = -0.7; the value is held at exactly 0.
  frame([] { Input::addWheel(10); });
  EXPECT_EQ(sr->value, 0);
  frame([] { Input::touchAt({640, 360}); });  // a tap still presses the button
  frame([] { Input::releaseTouch(); });
  EXPECT_EQ(probe->hits, 1);
}

TEST_F(UiTest, SceneFilesWireButtonActions) {
  // Go states no anchor or pivot, so the touch in the middle of the window relies on the defaults
  // centring it. The action finds its target by object name.
  const char* text = R"({"version": 1, "objects": [
    {"name": "Target", "components": [{"type": "PointerProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
      {"name": "Go", "position": [0, 0], "components": [
        {"type": "RectTransform", "size": [300, 80]}, {"type": "Image", "color": "#ff0000"},
        {"type": "Button", "onClick": [{"target": {"ref": "Target"}, "message": "hitWith", "argument": "level_3"}]}],
       "children": [{"name": "Label", "components": [{"type": "Text", "text": "Go!", "fontSize": 30, "alignment": "UpperLeft"}]}]}]}]})";
  // The engine takes the scene over, so the test reaches it through the engine from here on.
  Engine::instance().setScene(SceneLoader::loadText(text, "ui.json", "Ui"));
  Scene& s = *Engine::instance().scene();
  EXPECT_EQ(s.find("Canvas/Go/Label")->getComponent<Text>()->alignment, Text::Alignment::UpperLeft);
  EXPECT_EQ(s.find("Go")->getComponent<Button>()->caption(), "Go!");
  frame([] { Input::touchAt({640, 360}); });
  frame([] { Input::releaseTouch(); });
  EXPECT_EQ(s.find("Target")->getComponent<PointerProbe>()->lastArg, "level_3");
}

TEST_F(UiTest, AButtonWhoseActionsClickItAgainAnswersOnce) {
  // Its own "click", and a pair of buttons clicking each other: each press is answered once.
  Scene& s = newScene();
  GameObject* cv = canvas(s);
  GameObject* target = s.createObject("Target");
  auto* probe = target->addComponent<PointerProbe>();
  GameObject* self = button(s, cv, "Self", {0, 0});
  // The action that clicks the button again comes first, so it runs while the first click is still
  // being answered. That inner click is ignored, without which the calls would never end, and
  // "hit" is then sent once.
  self->getComponent<Button>()->onClick = {{Ref<GameObject>(self), "click", {}}, {Ref<GameObject>(target), "hit", {}}};
  GameObject* a = button(s, cv, "A", {0, 200});
  GameObject* b = button(s, cv, "B", {0, -200});
  a->getComponent<Button>()->onClick = {{Ref<GameObject>(b), "click", {}}, {Ref<GameObject>(target), "hit", {}}};
  b->getComponent<Button>()->onClick = {{Ref<GameObject>(a), "click", {}}, {Ref<GameObject>(target), "hit", {}}};

  self->getComponent<Button>()->click();
  EXPECT_EQ(probe->hits, 1);
  // A clicks B, and B's click back on A is ignored because A is still answering. B then sends its
  // hit and A its own, so the count goes from 1 to 3.
  a->getComponent<Button>()->click();
  EXPECT_EQ(probe->hits, 3);  // A, and B once
  self->getComponent<Button>()->click();  // and the button still answers the next press
  EXPECT_EQ(probe->hits, 4);
}
