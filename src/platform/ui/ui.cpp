#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui_internal.h"

FW_DEFINE_RECORD(fw::ui::ButtonAction, UiButtonAction) {
  t.field("target", &fw::ui::ButtonAction::target);
  t.field("message", &fw::ui::ButtonAction::message);
  t.field("argument", &fw::ui::ButtonAction::argument);
}

namespace fw {

void FieldTraits<ui::MessageValue>::read(Node j, ui::MessageValue& v, LoadContext& c) {
  if (j.isNull()) v.value = std::monostate{};
  else if (j.isBool()) v.value = j.asBool();
  else if (j.isInteger()) v.value = int(detail::readInteger(j, c, INT_MIN, INT_MAX));
  else if (j.isNumber()) v.value = detail::readFloat(j, c);
  else if (j.isText()) v.value = j.asText();
  else detail::expected(c, "null, true/false, a number or a text", j);
}

Value FieldTraits<ui::MessageValue>::write(const ui::MessageValue& v, SaveContext&) {
  if (auto* b = std::get_if<bool>(&v.value)) return *b;
  if (auto* i = std::get_if<int>(&v.value)) return *i;
  if (auto* f = std::get_if<float>(&v.value)) return *f;
  if (auto* s = std::get_if<std::string>(&v.value)) return *s;
  return nullptr;
}

namespace ui {

FW_REGISTER(Canvas, Component) {
  t.field("sortOrder", &Canvas::sortOrder);
  t.field("scaleMode", &Canvas::scaleMode);
}
FW_REGISTER(RectTransform, Component) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("size", &RectTransform::size);
}
FW_REGISTER(Graphic, Component) {
  t.field("color", &Graphic::color);
  t.field("material", &Graphic::material);
  t.field("raycastTarget", &Graphic::raycastTarget);
}
FW_REGISTER(Text, Graphic) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("alignment", &Text::alignment);
  t.field("wrap", &Text::wrap);
  t.field("bold", &Text::bold);
  t.message("setText", &Text::setText);
}
FW_REGISTER(Image, Graphic) {
  t.field("sprite", &Image::sprite);
  t.field("overrideSprite", &Image::overrideSprite);
  t.field("fillMethod", &Image::fillMethod);
  t.field("fillAmount", &Image::fillAmount);
  t.field("preserveAspect", &Image::preserveAspect);
}
FW_REGISTER(Button, Component) {
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::onClick);
  t.field("normalColor", &Button::normalColor);
  t.field("pressedColor", &Button::pressedColor);
  t.field("disabledColor", &Button::disabledColor);
  t.message("click", &Button::click);
  t.message("setInteractable", &Button::setInteractable);
}
FW_REGISTER(ScrollRect, Component) {
  t.field("horizontal", &ScrollRect::horizontal);
  t.field("value", &ScrollRect::value);
  t.field("dragRange", &ScrollRect::dragRange);
  t.field("wheelStep", &ScrollRect::wheelStep);
  t.field("content", &ScrollRect::content);
  t.field("contentStart", &ScrollRect::contentStart);
  t.field("contentEnd", &ScrollRect::contentEnd);
  t.field("onValueChanged", &ScrollRect::onValueChanged);
  t.message("setValue", &ScrollRect::setValue);
}

// ---- canvas and layout --------------------------------------------------------------------

float Canvas::scaleFactor(ScaleMode mode, int w, int h) {
  if (w <= 0 || h <= 0) return 1;
  if (mode == ScaleMode::Fit) return std::min(w / kReferenceWidth, h / kReferenceHeight);
  // Matches the height down to 4:3; narrower windows keep a 4:3-wide layout, so nothing is cut
  // at the sides.
  return std::min(h / kReferenceHeight, w / (kReferenceHeight * 4 / 3));
}

float Canvas::scaleFactor() const { return scaleFactor(scaleMode, Screen::width(), Screen::height()); }

Rect Canvas::referenceRect() const {
  float f = scaleFactor();
  return {0, 0, Screen::width() / f, Screen::height() / f};
}

void Canvas::show(bool on) { gameObject().setActive(on); }

void Canvas::update() { UISystem::processPointer(scene()); }

Rect ElementPlacement::screenBounds() const {
  float xs[4], ys[4];
  float c = std::cos(rotation * kDeg2Rad), s = std::sin(rotation * kDeg2Rad);
  const float lx[4] = {rect.x, rect.x + rect.w, rect.x + rect.w, rect.x};
  const float ly[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
  for (int i = 0; i < 4; ++i) {
    float px = lx[i] * scale.x, py = ly[i] * scale.y;
    xs[i] = pivotScreen.x + px * c - py * s;
    ys[i] = pivotScreen.y + px * s + py * c;
  }
  float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
  float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool ElementPlacement::containsScreen(Vec2 px) const {
  if (!valid || scale.x == 0 || scale.y == 0) return false;
  Vec2 d = (px - pivotScreen).rotated(-rotation);
  Vec2 l{d.x / scale.x, d.y / scale.y};
  return l.x >= rect.x && l.x < rect.x + rect.w && l.y >= rect.y && l.y < rect.y + rect.h;
}

namespace {

// Places a child in its parent's placement.
ElementPlacement placeChild(const ElementPlacement& parent, const GameObject& go) {
  const Transform& tr = go.transform();
  Vec2 amin{0, 0}, amax{1, 1}, pivot{0.5f, 0.5f}, size{0, 0};
  if (auto* rt = go.getComponent<RectTransform>()) {
    amin = rt->anchorMin;
    amax = rt->anchorMax;
    pivot = rt->pivot;
    size = rt->size;
  }
  const Rect& P = parent.rect;
  Vec2 a0{P.x + P.w * amin.x, P.y + P.h * amin.y};
  Vec2 a1{P.x + P.w * amax.x, P.y + P.h * amax.y};
  float w = (a1.x - a0.x) + size.x, h = (a1.y - a0.y) + size.y;
  Vec3 lp = tr.localPosition();
  Vec2 pivotLocal{a0.x + (a1.x - a0.x) * pivot.x + lp.x, a0.y + (a1.y - a0.y) * pivot.y + lp.y};
  ElementPlacement out;
  Vec2 off{pivotLocal.x * parent.scale.x, pivotLocal.y * parent.scale.y};
  out.pivotScreen = parent.pivotScreen + off.rotated(parent.rotation);
  Vec3 ls = tr.localScale();
  out.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  out.rotation = parent.rotation + tr.localRotation();
  out.rect = {-pivot.x * w, -pivot.y * h, w, h};
  out.valid = true;
  return out;
}

}  // namespace

ElementPlacement canvasPlacement(const Canvas& c, int w, int h) {
  float f = Canvas::scaleFactor(c.scaleMode, w, h);
  ElementPlacement p;
  p.rect = {0, 0, w / f, h / f};
  p.pivotScreen = {0, 0};
  p.scale = {f, f};
  p.valid = true;
  return p;
}

ElementPlacement placementOf(const GameObject& go, int w, int h) {
  if (w <= 0 || h <= 0) {
    w = Screen::width();
    h = Screen::height();
  }
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  std::vector<const GameObject*> path;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>()) {
      canvas = c;  // keep going: the outermost canvas lays out the tree
      chain = path;
    }
    path.push_back(&t->gameObject());
  }
  if (!canvas) return {};
  ElementPlacement p = canvasPlacement(*canvas, w, h);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = placeChild(p, **it);
  return p;
}

ElementPlacement placeChildOf(const ElementPlacement& parent, const GameObject& go) { return placeChild(parent, go); }

// ---- buttons ------------------------------------------------------------------------------

namespace {
void runActions(const std::vector<ButtonAction>& actions, const MessageArg* override) {
  std::vector<ButtonAction> copy = actions;  // handlers may change the list
  for (auto& a : copy) {
    GameObject* target = a.target.get();
    if (!target || a.message.empty()) continue;
    target->sendMessage(a.message, override ? *override : a.argument.value);
  }
}
}  // namespace

void Button::click() {
  // An action that clicks this button again (its own "click", or a chain leading back to it)
  // would never end: the click being answered is the one it asks for.
  if (!interactable || !isAlive() || clicking_) return;
  struct Answering {
    bool& flag;
    explicit Answering(bool& f) : flag(f) { flag = true; }
    ~Answering() { flag = false; }
  } answering(clicking_);
  runActions(onClick, nullptr);
  auto listeners = listeners_;
  for (auto& fn : listeners)
    if (fn) fn();
}

bool Button::pressable() const {
  if (!isAlive() || !interactable || !isActiveAndEnabled()) return false;
  auto* c = gameObject().getComponentInParent<Canvas>();
  return c && c->shown();
}

std::string Button::caption() const {
  if (auto* t = gameObject().getComponentInChildren<Text>()) return t->text;
  return {};
}

Color Button::tint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::onPointerDown(const PointerEvent&) {
  if (interactable) pressed_ = true;
}
void Button::onPointerUp(const PointerEvent&) { pressed_ = false; }
void Button::onPointerExit(const PointerEvent&) { pressed_ = false; }
void Button::onPointerClick(const PointerEvent&) { click(); }

// ---- scroll strip -------------------------------------------------------------------------

void ScrollRect::start() {
  value = std::clamp(value, 0.0f, 1.0f);
  if (GameObject* c = content.get()) {
    Vec3 p = c->transform().localPosition();
    float v = contentStart + (contentEnd - contentStart) * value;
    (horizontal ? p.x : p.y) = v;
    c->transform().setLocalPosition(p);
  }
}

void ScrollRect::setValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value) return;
  value = v;
  if (GameObject* c = content.get()) {
    Vec3 p = c->transform().localPosition();
    (horizontal ? p.x : p.y) = contentStart + (contentEnd - contentStart) * value;
    c->transform().setLocalPosition(p);
  }
  MessageArg arg = value;
  runActions(onValueChanged, &arg);
  auto listeners = listeners_;
  for (auto& fn : listeners)
    if (fn) fn(value);
}

void ScrollRect::onDrag(const PointerEvent&, Vec2 deltaPixels) {
  if (dragRange <= 0) return;
  ElementPlacement p = placementOf(gameObject());
  float scale = p.valid ? (horizontal ? p.scale.x : p.scale.y) : 1;
  if (scale == 0) return;
  float d = (horizontal ? deltaPixels.x : deltaPixels.y) / scale;
  // Dragging the strip left (or down) moves on through it.
  setValue(value - (horizontal ? d : -d) / dragRange);
}

void ScrollRect::onWheel(float notches) { setValue(value - notches * wheelStep); }

// ---- pointer pass -------------------------------------------------------------------------

namespace {

struct PointerState {
  Scene* scene = nullptr;
  uint64_t frame = ~0ull;
  Ref<GameObject> pressed;   // object whose handlers got the down
  Ref<GameObject> dragger;   // nearest scroll strip above the hit
  bool inside = false;       // the press is still live (not cancelled by leaving or dragging)
  bool dragging = false;
  Vec2 pressPos{}, lastPos{};
  Vec2 hover{-1, -1};
  bool hoverKnown = false;
};
PointerState gPointer;

std::vector<PointerHandler*> handlersOf(GameObject& go) {
  std::vector<PointerHandler*> out;
  for (auto& c : go.components())
    if (c->isAlive() && c->enabled())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
  return out;
}

bool isRaycastTarget(const GameObject& go) {
  for (auto& c : go.components()) {
    if (!c->isAlive() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (g->raycastTarget) return true;
    } else if (dynamic_cast<Button*>(c.get()) || dynamic_cast<ScrollRect*>(c.get())) {
      return true;
    }
  }
  return false;
}

// Canvases that are not inside another canvas (nested ones lay out as elements of their parent),
// in drawing order.
std::vector<Canvas*> shownCanvases(Scene& scene, bool hiddenToo = false) {
  std::vector<Canvas*> cs;
  for (Canvas* c : scene.findObjectsOfType<Canvas>(hiddenToo)) {
    if (!c->enabled()) continue;
    Transform* parent = c->gameObject().transform().parent();
    if (parent && parent->gameObject().getComponentInParent<Canvas>()) continue;
    cs.push_back(c);
  }
  std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return cs;
}

// Every shown element in drawing order with its placement.
void collect(GameObject& go, const ElementPlacement& p, std::vector<std::pair<GameObject*, ElementPlacement>>& out,
             bool hiddenToo = false) {
  out.push_back({&go, p});
  for (Transform* ch : go.transform().children()) {
    GameObject& c = ch->gameObject();
    if (!c.activeSelf() && !hiddenToo) continue;
    if (auto* nested = c.getComponent<Canvas>(); nested && !nested->enabled()) continue;
    collect(c, placeChildOf(p, c), out, hiddenToo);
  }
}

GameObject* nearestWith(GameObject* go, bool (*pred)(GameObject&)) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    if (pred(t->gameObject())) return &t->gameObject();
    if (t->gameObject().getComponent<Canvas>()) break;
  }
  return nullptr;
}
bool hasHandler(GameObject& g) { return !handlersOf(g).empty(); }
bool hasDragger(GameObject& g) {
  for (PointerHandler* h : handlersOf(g))
    if (h->wantsDrag()) return true;
  return false;
}

void deliver(GameObject* go, void (PointerHandler::*fn)(const PointerEvent&), const PointerEvent& e) {
  if (!go || !go->isAlive()) return;
  for (PointerHandler* h : handlersOf(*go)) {
    (h->*fn)(e);
    if (!go->isAlive()) return;
  }
}

bool sameIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

}  // namespace

std::vector<std::pair<GameObject*, ElementPlacement>> shownElements(Scene& scene, int w, int h, bool hiddenToo) {
  std::vector<std::pair<GameObject*, ElementPlacement>> out;
  for (Canvas* c : shownCanvases(scene, hiddenToo)) {
    if (!c->gameObject().activeInHierarchy() && !hiddenToo) continue;
    collect(c->gameObject(), canvasPlacement(*c, w, h), out, hiddenToo);
  }
  return out;
}

GameObject* UISystem::hitTest(Scene& scene, Vec2 pixel) {
  auto els = shownElements(scene, Screen::width(), Screen::height());
  for (auto it = els.rbegin(); it != els.rend(); ++it)
    if (isRaycastTarget(*it->first) && !it->first->getComponent<Canvas>() && it->second.containsScreen(pixel))
      return it->first;
  return nullptr;
}

bool hoverPosition(Vec2& out) {
  out = gPointer.hover;
  return gPointer.hoverKnown;
}

void UISystem::setHoverPosition(Vec2 px) {
  gPointer.hover = px;
  gPointer.hoverKnown = true;
}

void UISystem::reset() {
  Vec2 hover = gPointer.hover;
  bool known = gPointer.hoverKnown;
  gPointer = PointerState();
  gPointer.hover = hover;
  gPointer.hoverKnown = known;
}

void UISystem::processPointer(Scene& scene) {
  if (gPointer.frame == Time::frameCount() && gPointer.scene == &scene) return;
  if (gPointer.scene != &scene) reset();
  gPointer.scene = &scene;
  gPointer.frame = Time::frameCount();
  PointerState& s = gPointer;
  Vec2 pos = Input::touchPosition();

  if (Input::touchBegan()) {
    GameObject* hit = hitTest(scene, pos);
    s.pressed.reset(nearestWith(hit, hasHandler));
    s.dragger.reset(nearestWith(hit, hasDragger));
    s.inside = s.pressed.get() != nullptr;
    s.dragging = false;
    s.pressPos = s.lastPos = pos;
    PointerEvent e{pos, pos, hit};
    deliver(s.pressed.get(), &PointerHandler::onPointerDown, e);
  } else if (Input::touchCount() > 0 && (s.pressed || s.dragger)) {
    PointerEvent e{pos, s.pressPos, s.pressed.get()};
    if (!s.dragging && s.dragger && (pos - s.pressPos).length() > kDragThreshold) {
      s.dragging = true;
      if (s.inside) {
        s.inside = false;
        deliver(s.pressed.get(), &PointerHandler::onPointerExit, e);
      }
      // The drag counts from where the touch went down.
      s.lastPos = s.pressPos;
    }
    if (s.dragging) {
      if (GameObject* d = s.dragger.get())
        for (PointerHandler* h : handlersOf(*d))
          if (h->wantsDrag()) h->onDrag(e, pos - s.lastPos);
    } else if (s.inside) {
      GameObject* over = nearestWith(hitTest(scene, pos), hasHandler);
      if (over != s.pressed.get()) {
        s.inside = false;
        deliver(s.pressed.get(), &PointerHandler::onPointerExit, e);
      }
    }
    s.lastPos = pos;
  }

  if (Input::touchEnded()) {
    PointerEvent e{pos, s.pressPos, s.pressed.get()};
    if (GameObject* p = s.pressed.get()) {
      bool click = s.inside && nearestWith(hitTest(scene, pos), hasHandler) == p;
      deliver(p, &PointerHandler::onPointerUp, e);
      if (click) deliver(s.pressed.get(), &PointerHandler::onPointerClick, e);
    }
    s.pressed.reset();
    s.dragger.reset();
    s.inside = s.dragging = false;
  }

  if (float w = Input::wheel(); w != 0) {
    Vec2 at = s.hoverKnown ? s.hover : pos;
    ScrollRect* target = nullptr;
    if (GameObject* d = nearestWith(hitTest(scene, at), hasDragger)) target = d->getComponent<ScrollRect>();
    if (!target)
      for (auto& [go, pl] : shownElements(scene, Screen::width(), Screen::height()))
        if (auto* sr = go->getComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
          target = sr;
          break;
        }
    if (target) target->onWheel(w);
  }
}

bool UISystem::pressByText(Scene& scene, const std::string& text) {
  auto cs = shownCanvases(scene);
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    Canvas* c = *it;
    if (!c->gameObject().activeInHierarchy()) continue;
    for (Button* b : c->gameObject().getComponentsInChildren<Button>()) {
      if (!b->pressable()) continue;
      if (!sameIgnoreCase(b->gameObject().name(), text) && !sameIgnoreCase(b->caption(), text)) continue;
      GameObject* go = &b->gameObject();
      ElementPlacement pl = placementOf(*go);
      Vec2 at = pl.valid ? pl.screenBounds().center() : Vec2{};
      PointerEvent e{at, at, go};
      deliver(go, &PointerHandler::onPointerDown, e);
      deliver(go, &PointerHandler::onPointerUp, e);
      deliver(go, &PointerHandler::onPointerClick, e);
      return true;
    }
  }
  return false;
}

void UISystem::installPressHandler() {
  ScriptPlayer::pressHandler = [](const std::string& text) {
    Scene* s = Scene::current();
    return s && pressByText(*s, text);
  };
}

namespace {
[[maybe_unused]] const bool kPressHandlerInstalled = (UISystem::installPressHandler(), true);
}

}  // namespace ui
}  // namespace fw
