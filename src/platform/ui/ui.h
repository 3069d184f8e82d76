#pragma once
// Screen UI: canvases laid out in a 1280 x 720 reference space scaled to the window.
//
// Layout model. A Canvas's object is the root of a UI tree. The canvas rectangle is the whole
// window measured in reference units; in MatchHeight mode (the default) one reference unit is
// window height / 720 pixels, so the canvas is always 720 units high and 720 x aspect wide (1280
// at 16:9, 960 at 4:3, 1152 at 16:10); windows narrower than 4:3 keep it 960 wide and taller
// than 720 instead; in Fit mode the scale is min(w / 1280, h / 720), so the
// whole 1280 x 720 area is always visible. Every element below the canvas may carry a
// RectTransform: its rectangle is placed in the parent's rectangle by anchors (0..1 of the
// parent; anchorMin == anchorMax pins a point, different anchors stretch), `size` (extra size
// in reference units), and a pivot (0..1 of its own rectangle). Its pivot sits at the anchor
// point plus the object's Transform local position (x, y), so moving the transform "up by 100"
// moves the element 100 reference units up. Local scale scales the element and its children
// about the pivot; local rotation turns them. An object without a RectTransform fills its
// parent's rectangle (anchors 0..1), offset by its local position. Y grows upward, like touch
// positions.
//
// Canvases draw after the cameras in `sortOrder` (larger on top); inside a canvas, children
// draw after their parent in child order. A canvas is shown while its object is active and the
// component enabled.
//
// Pointer events: the first touch (the left mouse button) goes to the top-most element under
// it that is a raycast target (a Graphic with raycastTarget, or a Button/ScrollRect). The
// object hit and its ancestors up to the canvas receive onPointerDown on every component that
// is a PointerHandler; the element pressed gets onPointerExit when the touch leaves it (or a
// scroll strip takes over the drag), and onPointerUp when the touch lifts. A Button clicks on
// up only when it was pressed down inside and the touch is still inside.
#include <functional>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/scene/value.h"

namespace fw::ui {

constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

// Axis-aligned rectangle (pixels or reference units), y up.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

class Canvas : public Component {
  FW_COMPONENT(Canvas)
 public:
  enum class ScaleMode { MatchHeight, Fit };
  int sortOrder = 0;
  ScaleMode scaleMode = ScaleMode::MatchHeight;

  // Pixels per reference unit for a window of w x h pixels (default: the current Screen size).
  float scaleFactor() const;
  static float scaleFactor(ScaleMode mode, int w, int h);
  // The canvas rectangle in reference units (origin bottom-left).
  Rect referenceRect() const;

  bool shown() const { return isActiveAndEnabled(); }
  void show(bool on);  // sets its object's active flag

  void update() override;  // runs the frame's pointer pass (once per frame for all canvases)
};

// Placement of a UI element in its parent's rectangle (see the layout model above).
// Scene files: {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
//               "pivot": [0.5, 1], "size": [300, 80]}   (+ the object's "position")
class RectTransform : public Component {
  FW_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};  // pinned anchors: the size; stretched: added to the stretched span

  void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }
};

// Where an element ended up on the screen this frame.
struct ElementPlacement {
  Rect rect;            // own rectangle in local reference units (before scale/rotation)
  Vec2 pivotScreen;     // pixel position of the pivot, y up
  Vec2 scale{1, 1};     // pixels per local unit, per axis
  float rotation = 0;   // degrees, counter-clockwise
  bool valid = false;
  // Corners / bounds in screen pixels (y up); the bounds cover a rotated rectangle.
  Rect screenBounds() const;
  bool containsScreen(Vec2 px) const;
};
// Placement of `go` under its canvas for a window of w x h pixels (default: the Screen size);
// invalid when the object is not under a canvas.
ElementPlacement placementOf(const GameObject& go, int w = 0, int h = 0);

// Something drawn in a canvas: colour (alpha included), material, raycast target.
class Graphic : public Component {
  FW_COMPONENT(Graphic)
 public:
  Color color = Color::white();
  Material material;          // its "_Color" tints the graphic as well
  bool raycastTarget = true;  // takes pointer events

  void setAlpha(float a) { color.a = a; }
};

// Scene files: {"type": "Text", "text": "Play", "color": "#ffffff", "fontSize": 40,
//               "alignment": "MiddleCenter", "wrap": true, "bold": false}
class Text : public Graphic {
  FW_COMPONENT(Text)
 public:
  enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                         LowerLeft, LowerCenter, LowerRight };
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 32;  // reference units (pixels at 720 lines)
  Alignment alignment = Alignment::MiddleCenter;
  bool wrap = true;   // break lines to the element's width
  bool bold = false;

  void setText(std::string t) { text = std::move(t); }
};

// Scene files: {"type": "Image", "sprite": "sprites/ui/button.svg", "color": [1,1,1,1],
//               "fillMethod": "Horizontal", "fillAmount": 0.5, "preserveAspect": false}
// Without a sprite it is a plain rectangle of its colour.
class Image : public Graphic {
  FW_COMPONENT(Image)
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial };
  Sprite sprite;
  Sprite overrideSprite;  // shown instead of `sprite` when set
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;   // 0..1 from the left (Horizontal), bottom (Vertical), clockwise (Radial)
  bool preserveAspect = false;

  const Sprite& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

// One value passed with a named message from a scene file: null, bool, int, float or text.
struct MessageValue {
  MessageArg value;
};

// A click action set in a scene: {"target": {"ref": "Path"}, "message": "loadLevelName",
// "argument": "level_1"}.
struct ButtonAction {
  Ref<GameObject> target;
  std::string message;
  MessageValue argument;
};

// Receives pointer events on a UI element (a component deriving from it as well as Component).
struct PointerEvent {
  Vec2 position;        // pixels, y up
  Vec2 pressPosition;   // where the touch went down
  GameObject* pressed = nullptr;  // the object first hit by the touch
};
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  // Drags over this element after the touch moved past the drag threshold (scroll strips).
  virtual void onDrag(const PointerEvent&, Vec2 /*deltaPixels*/) {}
  virtual bool wantsDrag() const { return false; }
};

// Scene files: {"type": "Button", "interactable": true,
//               "onClick": [{"target": {"ref": "Menu"}, "message": "loadLevelName", "argument": "1"}],
//               "normalColor": "#ffffff", "pressedColor": "#c8c8c8", "disabledColor": "#808080"}
// The tint colours go to the Graphic on the same object (an Image, usually).
class Button : public Component, public PointerHandler {
  FW_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<ButtonAction> onClick;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};

  // Code listeners, called after the scene actions.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  void setInteractable(bool on) { interactable = on; }
  bool isPressed() const { return pressed_; }
  // Runs the click actions as if clicked (nothing while not interactable).
  void click();
  // Shown and pressable: the object is active in the hierarchy, the button is enabled and
  // interactable, and its canvas is shown.
  bool pressable() const;
  // The text shown by the first Text at or below the button ("" if none).
  std::string caption() const;

  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerExit(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;
  // Multiplies the colour of the Graphic on the same object: normal, pressed or disabled.
  Color tint() const;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
  bool clicking_ = false;  // its actions are running
};

// A horizontal (or vertical) strip scrolled by dragging and by the mouse wheel. `value` runs from
// 0 (start) to 1 (end); every change is reported to onValueChanged (named messages with the
// value as float argument, e.g. LevelMenu.OnScroll) and to code listeners. When `content` is set,
// its local x (or y) is moved from `contentStart` to `contentEnd` as well.
// Scene files: {"type": "ScrollRect", "horizontal": true, "dragRange": 2000, "wheelStep": 0.1,
//               "onValueChanged": [{"target": {"ref": "LevelMenu"}, "message": "OnScroll"}]}
class ScrollRect : public Component, public PointerHandler {
  FW_COMPONENT(ScrollRect)
 public:
  bool horizontal = true;
  float value = 0;
  float dragRange = 1000;  // reference units of drag that move value from 0 to 1
  float wheelStep = 0.1f;  // value change per wheel notch
  Ref<GameObject> content;
  float contentStart = 0, contentEnd = -1000;
  std::vector<ButtonAction> onValueChanged;

  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
  void setValue(float v);  // clamped to 0..1; reports changes

  void onDrag(const PointerEvent&, Vec2 deltaPixels) override;
  bool wantsDrag() const override { return true; }
  // A wheel notch up moves back (toward 0), down moves on.
  void onWheel(float notches);
  void start() override;

 private:
  std::vector<std::function<void(float)>> listeners_;
};

// An element that answers the focus keys itself while it has the focus (a slider takes left and
// right); a component deriving from it as well as Component. Answers whether it took the move.
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual bool focusMove(Vec2 /*direction*/) { return false; }
  virtual bool focusable() const { return true; }
};

// Keys and gamepad on a menu. On a canvas's object: while it is the top-most shown canvas that
// has one, the arrows, W A S D and the d-pad move the focus to the nearest pressable button (or
// Focusable) that way, Return and Space (a gamepad's A) press it, Escape (B) presses `back`.
// The keys it uses are taken, so nothing below the menu sees them. The pointer over a button
// moves the focus there. The focus is drawn as a ring while the keyboard or a gamepad was used
// last or the pointer is over the focused element. A button inside a scroll strip is scrolled
// into view when it takes the focus.
// Scene files: {"type": "KeyNavigation", "first": {"ref": "PlayBtn"}, "back": {"ref": "QuitBtn"}}
class KeyNavigation : public Component {
  FW_COMPONENT(KeyNavigation)
 public:
  Ref<GameObject> first;    // focused when the menu opens (else the first pressable element)
  Ref<GameObject> back;     // pressed by Escape; none leaves Escape to the game
  Ref<GameObject> focused;  // the element with the focus (kept while the menu is hidden)
  bool showRing = true;     // false for a screen-wide "press anywhere" button
  bool hovered = false;     // the pointer is over the focused element

  // A menu shown again starts from `first`.
  void onEnable() override {
    focused.reset();
    hovered = false;
  }
  // Moves the focus to `go` (an element of this menu), scrolling it into view.
  void focus(GameObject* go);
  // The focus, or `first` / the first element when it has none that can take it.
  GameObject* current();
  // The elements that can take the focus now, in tree order.
  std::vector<GameObject*> candidates() const;
  // One step of the focus toward `dir` (x right, y up); false when nothing lies that way.
  bool move(Vec2 dir);
  // Presses the focused button; false when there is none.
  bool press();
  // Presses `back`; false when it is missing or cannot be pressed.
  bool goBack();
  // Whether the ring is drawn this frame.
  bool ringShown() const;
};

// The frame's pointer pass and script presses.
class UISystem {
 public:
  // Reads Input's first touch and the wheel; delivers events. Runs once per frame (from the
  // first canvas update); safe to call again in the same frame (does nothing).
  static void processPointer(Scene& scene);
  // `press <text>` of input scripts: the first shown, pressable button (canvases top-most first)
  // whose object name or caption equals text, case ignored. Answers whether one was pressed.
  static bool pressByText(Scene& scene, const std::string& text);
  // The top-most raycast target under a pixel (y up), or null.
  static GameObject* hitTest(Scene& scene, Vec2 pixel);
  // Installs the script press hook (ScriptPlayer::pressHandler) on the running scene.
  static void installPressHandler();
  // Last pointer position over the window (pixels, y up) for the wheel; the window sets it.
  static void setHoverPosition(Vec2 px);
  // Forgets a press in progress (scene switches, tests).
  static void reset();
  // The frame's key pass: the active KeyNavigation takes the focus keys. Runs once per frame,
  // after the input and before the components' update.
  static void processKeys(Scene& scene);
  // The menu that takes the keys now (top-most shown canvas with a KeyNavigation), or null.
  static KeyNavigation* activeNavigation(Scene& scene);
  static constexpr float kDragThreshold = 10;  // pixels
};

}  // namespace fw::ui

FW_DECLARE_RECORD(fw::ui::ButtonAction)
FW_ENUM(fw::ui::Canvas::ScaleMode, MatchHeight, Fit)
FW_ENUM(fw::ui::Text::Alignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight)
FW_ENUM(fw::ui::Image::FillMethod, None, Horizontal, Vertical, Radial)

namespace fw {
template <>
struct FieldTraits<ui::MessageValue> {
  static void read(Node j, ui::MessageValue& v, LoadContext& c);
  static Value write(const ui::MessageValue& v, SaveContext& s);
};
}  // namespace fw
