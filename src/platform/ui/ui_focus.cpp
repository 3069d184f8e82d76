// Keyboard and gamepad focus on menus (see KeyNavigation in ui.h).
#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace fw::ui {

FW_REGISTER(KeyNavigation, Component) {
  t.field("first", &KeyNavigation::first);
  t.field("back", &KeyNavigation::back);
  t.field("focused", &KeyNavigation::focused);
  t.field("showRing", &KeyNavigation::showRing);
}

namespace {

// The outermost canvas above `go` (it lays out the tree), or null.
const Canvas* rootCanvas(const GameObject& go) {
  const Canvas* found = nullptr;
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
  return found;
}

bool canvasShown(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>(); c && !c->enabled()) return false;
  return go.activeInHierarchy() && rootCanvas(go);
}

Focusable* focusableOf(GameObject& go) {
  for (auto& c : go.components())
    if (c->isAlive() && c->enabled())
      if (auto* f = dynamic_cast<Focusable*>(c.get()); f && f->focusable()) return f;
  return nullptr;
}

bool takesFocus(GameObject& go) {
  if (!go.isAlive() || !go.activeInHierarchy()) return false;
  if (auto* b = go.getComponent<Button>(); b && b->pressable()) return true;
  return focusableOf(go) != nullptr;
}

ScrollRect* stripAbove(GameObject& go, const GameObject& top) {
  for (Transform* t = go.transform().parent(); t; t = t->parent()) {
    if (auto* sr = t->gameObject().getComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) return sr;
    if (&t->gameObject() == &top) break;
  }
  return nullptr;
}

Rect screenRect() { return {0, 0, float(Screen::width()), float(Screen::height())}; }

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void deliverPress(GameObject* go) {
  ElementPlacement pl = placementOf(*go);
  Vec2 at = pl.valid ? pl.screenBounds().center() : Vec2{};
  PointerEvent e{at, at, go};
  Ref<GameObject> keep(go);
  for (void (PointerHandler::*fn)(const PointerEvent&) :
       {&PointerHandler::onPointerDown, &PointerHandler::onPointerUp, &PointerHandler::onPointerClick}) {
    if (!keep) return;
    std::vector<PointerHandler*> hs;
    for (auto& c : keep->components())
      if (c->isAlive() && c->enabled())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get())) hs.push_back(h);
    for (PointerHandler* h : hs) {
      (h->*fn)(e);
      if (!keep) return;
    }
  }
}

struct KeyState {
  Scene* scene = nullptr;
  uint64_t frame = ~0ull;
  Vec2 lastHover{-1, -1};
  KeyNavigation* nav = nullptr;                 // last frame's menu (compared, never used)
  bool ringShown = false;                       // its ring, as drawn last frame
  InputDevice device = InputDevice::Pointer;    // the device at the end of last frame
};
KeyState gKeys;

}  // namespace

std::vector<GameObject*> KeyNavigation::candidates() const {
  std::vector<GameObject*> out;
  const Rect screen = screenRect();
  std::vector<Transform*> stack{&gameObject().transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject& go = t->gameObject();
    if (!go.activeSelf()) continue;
    if (&go != &gameObject() && takesFocus(go)) {
      ElementPlacement p = placementOf(go);
      if (p.valid && (overlaps(p.screenBounds(), screen) || stripAbove(go, gameObject()))) out.push_back(&go);
    }
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

GameObject* KeyNavigation::current() {
  if (focused && takesFocus(*focused)) return focused.get();
  std::vector<GameObject*> all = candidates();
  GameObject* pick = nullptr;
  if (first && std::find(all.begin(), all.end(), first.get()) != all.end()) pick = first.get();
  else if (!all.empty()) pick = all.front();
  focused.reset(pick);
  hovered = false;
  if (pick) focus(pick);
  return pick;
}

void KeyNavigation::focus(GameObject* go) {
  focused.reset(go);
  if (!go) return;
  ScrollRect* sr = stripAbove(*go, gameObject());
  if (!sr) return;
  // Scrolls until the element sits inside the strip's visible part. The strip's value may move
  // anything (its content, or something its listeners move), so the shift per unit of value is
  // measured rather than assumed.
  ElementPlacement sp = placementOf(sr->gameObject());
  if (!sp.valid) return;
  Rect view = sp.screenBounds();
  Rect screen = screenRect();
  float lo = std::max(view.x, screen.x), hi = std::min(view.x + view.w, screen.x + screen.w);
  if (!sr->horizontal) {
    lo = std::max(view.y, screen.y);
    hi = std::min(view.y + view.h, screen.y + screen.h);
  }
  auto span = [&](float& a, float& b) {
    Rect r = placementOf(*go).screenBounds();
    a = sr->horizontal ? r.x : r.y;
    b = sr->horizontal ? r.x + r.w : r.y + r.h;
  };
  float a0, b0;
  span(a0, b0);
  float margin = (b0 - a0) * 0.3f;
  float shift = 0;
  if (a0 < lo + margin) shift = (lo + margin) - a0;
  else if (b0 > hi - margin) shift = (hi - margin) - b0;
  if (shift == 0) return;
  float v0 = sr->value, probe = v0 < 0.5f ? 0.05f : -0.05f;
  sr->setValue(v0 + probe);
  float a1, b1;
  span(a1, b1);
  float perValue = (a1 - a0) / (sr->value - v0 == 0 ? 1 : sr->value - v0);
  if (std::fabs(perValue) < 1e-3f) {
    sr->setValue(v0);
    return;
  }
  sr->setValue(v0 + shift / perValue);
}

bool KeyNavigation::move(Vec2 dir) {
  GameObject* from = current();
  if (!from) return false;
  if (Focusable* f = focusableOf(*from); f && f->focusMove(dir)) return true;
  Vec2 c0 = placementOf(*from).screenBounds().center();
  // Within 45 degrees of the key's direction first; failing that, anything not far off to the
  // side (a corner button above a column still answers Up, a row's end does not jump a row).
  GameObject* best = nullptr;
  float bestScore = 0;
  bool bestInCone = false;
  for (GameObject* go : candidates()) {
    if (go == from) continue;
    Vec2 d = placementOf(*go).screenBounds().center() - c0;
    float along = d.x * dir.x + d.y * dir.y;
    float across = std::fabs(d.x * dir.y - d.y * dir.x);
    if (along < 1 || along * 4 < across) continue;
    bool inCone = across <= along;
    // Straight ahead wins over nearer ones off to the side.
    float score = along + across * 2;
    if (!best || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
      best = go;
      bestScore = score;
      bestInCone = inCone;
    }
  }
  if (!best) return false;
  hovered = false;
  focus(best);
  return true;
}

bool KeyNavigation::press() {
  GameObject* go = current();
  if (!go) return false;
  auto* b = go->getComponent<Button>();
  if (!b || !b->pressable()) return false;
  deliverPress(go);
  return true;
}

bool KeyNavigation::goBack() {
  GameObject* go = back.get();
  if (!go) return false;
  auto* b = go->getComponent<Button>();
  if (!b || !b->pressable()) return false;
  deliverPress(go);
  return true;
}

bool KeyNavigation::ringShown() const {
  if (!showRing || !focused || !takesFocus(*focused)) return false;
  return Input::lastDevice() != InputDevice::Pointer || hovered;
}

KeyNavigation* UISystem::activeNavigation(Scene& scene) {
  KeyNavigation* best = nullptr;
  int bestOrder = 0;
  for (KeyNavigation* n : scene.findObjectsOfType<KeyNavigation>()) {
    if (!n->enabled() || !canvasShown(n->gameObject())) continue;
    int order = rootCanvas(n->gameObject())->sortOrder;
    // Equal orders: the one made last is on top.
    if (!best || order >= bestOrder) {
      best = n;
      bestOrder = order;
    }
  }
  return best;
}

void UISystem::processKeys(Scene& scene) {
  if (gKeys.frame == Time::frameCount() && gKeys.scene == &scene) return;
  if (gKeys.scene != &scene) gKeys = KeyState();
  gKeys.scene = &scene;
  gKeys.frame = Time::frameCount();
  KeyNavigation* nav = activeNavigation(scene);
  Vec2 hover;
  bool hoverKnown = hoverPosition(hover);
  bool hoverMoved = hoverKnown && hover != gKeys.lastHover;
  gKeys.lastHover = hover;
  // Whether the player could see the focus before this frame's keys.
  const bool ringWasShown = nav && gKeys.nav == nav ? gKeys.ringShown : gKeys.device != InputDevice::Pointer;
  gKeys.nav = nav;
  gKeys.device = Input::lastDevice();
  if (!nav) {
    gKeys.ringShown = false;
    return;
  }

  // The pointer over an element moves the focus there; leaving it hides the hover ring.
  if (hoverMoved) {
    GameObject* over = nullptr;
    GameObject* hit = hitTest(scene, hover);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
      GameObject& g = t->gameObject();
      if (takesFocus(g)) {
        over = &g;
        break;
      }
      if (&g == &nav->gameObject()) break;
    }
    std::vector<GameObject*> all = over ? nav->candidates() : std::vector<GameObject*>{};
    if (over && std::find(all.begin(), all.end(), over) != all.end()) {
      if (nav->focused.get() != over) nav->focused.reset(over);
      nav->hovered = true;
    } else {
      nav->hovered = false;
    }
  }

  auto took = [](std::initializer_list<Key> keys) {
    bool any = false;
    for (Key k : keys)
      if (Input::getKeyDown(k)) {
        Input::consumeKey(k);
        any = true;
      }
    return any;
  };
  // A menu opened by a key shows its focus at once.
  if (Input::lastDevice() != InputDevice::Pointer && !nav->ringShown()) nav->current();
  gKeys.ringShown = nav->ringShown();
  // Without a way back, Escape stays the game's (it pauses, or closes what owns the screen).
  if (Input::getKeyDown(Key::Escape) && nav->back && nav->back->getComponent<Button>() &&
      nav->back->getComponent<Button>()->pressable()) {
    Input::consumeKey(Key::Escape);
    nav->goBack();
    return;
  }
  if (took({Key::Return, Key::Space})) {
    nav->press();
    return;
  }
  Vec2 dir{};
  if (took({Key::Up, Key::W, Key::PadUp})) dir = {0, 1};
  if (took({Key::Down, Key::S, Key::PadDown})) dir = {0, -1};
  if (took({Key::Left, Key::A, Key::PadLeft})) dir = {-1, 0};
  if (took({Key::Right, Key::D, Key::PadRight})) dir = {1, 0};
  if (dir.x != 0 || dir.y != 0) {
    // The first key only shows where the focus is.
    if (!ringWasShown || !nav->focused || !takesFocus(*nav->focused)) nav->current();
    else nav->move(dir);
  }
  gKeys.ringShown = nav->ringShown();
}

}  // namespace fw::ui
