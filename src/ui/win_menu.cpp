/*
 * Fills in the win screen and shows one of two level maps, chosen by the index of the level just
 * won. run() writes the captions, hides both maps and passes the chosen one to initMap(), which
 * sets each icon to open or closed from the saved progress. The newly opened level is the
 * exception: its icon starts closed and a coroutine, repaintLevel(), opens it before the player's
 * eyes.
 */
#include "ui/win_menu.h"

#include <algorithm>

#include "platform/time/time.h"
#include "progress/local_settings.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

namespace {
constexpr float kHalf = 0.5f;

void showChild(fw::GameObject& icon, int i, bool on) {
  if (fw::Transform* t = icon.transform().child(i)) t->gameObject().setActive(on);
}
}  // namespace

void WinMenu::run() {
  ui::setText(headText.get(), translator().getKey("winHead"));
  ui::setText(toMenuText.get(), translator().getKey("menu"));
  ui::setText(nextText.get(), translator().getKey("next"));
  if (firstMap) firstMap->setActive(false);
  if (secondMap) secondMap->setActive(false);
  if (selfLevelIndex <= 9) initMap(firstMap.get(), 0);
  else initMap(secondMap.get(), 2);
}

void WinMenu::initMap(fw::GameObject* map, int begin) {
  if (!map) return;
  map->setActive(true);
  int n = map->transform().childCount();
  for (int i = 2; i < n; ++i) {
    fw::GameObject& icon = map->transform().child(i)->gameObject();
    // Children 0 and 1 are skipped. On the first map begin is 0, so child 2 is level 0, captioned
    // "1", and child 11 is level 9, captioned "10".
    int level = i + begin - 2;
    if (fw::Transform* num = icon.transform().child(3)) ui::setText(&num->gameObject(), std::to_string(level + 1));
    // Child 0 is the closed look, child 1 the open one and child 2 the look after the reveal,
    // which repaintLevel() switches on.
    if (nextWasClosed && level == selfLevelIndex + 1) {
      showChild(icon, 0, true);
      showChild(icon, 1, false);
      showChild(icon, 2, false);
      startTask(repaintLevel(&icon));
    } else {
      showChild(icon, 2, false);
      bool open = localSettings().allowLevel(0, level);
      showChild(icon, 1, open);
      showChild(icon, 0, !open);
    }
  }
}

// Holds a Ref because the icon may be destroyed while the task waits; it is tested again after a
// wait before it is used.
fw::Task WinMenu::repaintLevel(fw::Ref<fw::GameObject> btn) {
  if (!btn) co_return;
  float s1 = btn->transform().localScale().x;
  float s2 = 2 * s1;
  co_await fw::wait(kHalf);
  for (int phase = 0; phase < 2; ++phase) {
    float from = phase == 0 ? s1 : s2, to = phase == 0 ? s2 : s1;
    float t = 0;
    while (t < kHalf) {
      t += fw::Time::deltaTime();
      // Capped at 1 so a long last frame cannot overshoot: t = 0.6 would otherwise give 1.2.
      float p = std::min(t / kHalf, 1.0f);
      float s = from + p * (to - from);
      if (!btn) co_return;
      btn->transform().setLocalScale(fw::Vec3(s, s, s));
      co_await fw::nextFrame();
    }
    if (!btn) co_return;
    // The look changes at the peak, when the icon is twice its size, and the second phase shrinks
    // it back.
    if (phase == 0) {
      showChild(*btn, 0, false);
      showChild(*btn, 2, true);
    }
  }
  btn->transform().setLocalScale(fw::Vec3(s1, s1, s1));
}

FW_REGISTER(WinMenu, fw::Component) {
  t.field("firstMap", &WinMenu::firstMap);
  t.field("secondMap", &WinMenu::secondMap);
  t.field("headText", &WinMenu::headText);
  t.field("toMenuText", &WinMenu::toMenuText);
  t.field("nextText", &WinMenu::nextText);
  t.field("selfLevelIndex", &WinMenu::selfLevelIndex);
  t.field("nextWasClosed", &WinMenu::nextWasClosed);
  t.message("run", &WinMenu::run);
}

}  // namespace fallwise
