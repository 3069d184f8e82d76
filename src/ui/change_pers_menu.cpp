/*
 * Drives the menu where the player picks a character and starts, continues or leaves the level.
 * Being shown leads to setUp(), which writes the translated texts, marks the character slots and
 * points the keys at the right buttons. A choice goes through setPers() into the local settings,
 * after which the slots are redrawn and the play button pulses. Leaving and full reload first pass
 * through ask(), which hides the menu behind a yes/no window and hands a confirmed request to the
 * level manager.
 */
#include "ui/change_pers_menu.h"

#include <algorithm>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "progress/local_settings.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"
#include "ui/yes_no_window.h"

namespace fallwise {

namespace {
constexpr int kSlots = 5;
constexpr float kPulseScale = 1.25f;
constexpr float kPulseStep = 0.125f;
constexpr float kSinglePersHeight = 141;
// Indexed by character number. There are four names but kSlots is five, so an index taken from a
// slot has to be limited first.
const char* const kNameKeys[] = {"Man", "Girl", "Fat", "Cap"};

// Gives null for an index outside the list, so lists shorter than kSlots do no harm.
template <class V>
fw::GameObject* at(const V& v, int i) {
  return (i >= 0 && i < int(v.size())) ? v[size_t(i)].get() : nullptr;
}
void setActive(fw::GameObject* go, bool on) {
  if (go) go->setActive(on);
}
fw::GameObject* childOf(fw::GameObject* go, int i) {
  if (!go) return nullptr;
  fw::Transform* t = go->transform().child(i);
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

// Set up as it is shown, not at its first update: a menu shown late in a frame (after a death)
// is drawn before its first update.
void ChangePersMenu::onEnable() { setUp(); }
void ChangePersMenu::start() { setUp(); }

void ChangePersMenu::setUp() {
  updIndicators(int(localSettings().playerType));
  ui::setText(buttonOkText.get(), translator().getKey(startOkText));
  ui::setText(toMenuText.get(), translator().getKey("toMenu"));
  ui::setText(toMenuTextS.get(), translator().getKey("toMenu"));
  ui::setText(fullReloadText.get(), translator().getKey("restart"));
  for (int k = 0; k < 4; ++k) {
    // In each character button, the first child of child 1 carries the name.
    if (fw::GameObject* name = childOf(childOf(at(btnPers, k), 1), 0)) ui::setText(name, translator().getKey(kNameKeys[k]));
  }
  bool russian = localSettings().lang == LocalSettings::LANG_RUSSIAN;
  ui::setText((russian ? buttonOkTextS_RU : buttonOkTextS_EN).get(), translator().getKey("save_point"));
  setActive(loadSaveBtn_RU.get(), russian);
  setActive(loadSaveBtn_EN.get(), !russian);
  focusKeys();
}

// Switches between the two button groups by whether a checkpoint is stored. focusKeys() must come
// last, because it reads which group is active.
void ChangePersMenu::updBtns() {
  bool save = bool(localSettings().levelSave);
  setActive(loadWithSave.get(), save);
  setActive(regularLoad.get(), !save);
  focusKeys();
}

// Keys start on the play (or continue) button; Escape asks about leaving.
void ChangePersMenu::focusKeys() {
  auto* nav = getComponent<fw::ui::KeyNavigation>();
  if (!nav) return;
  bool save = loadWithSave && loadWithSave->activeSelf();
  fw::GameObject* group = save ? loadWithSave.get() : regularLoad.get();
  bool russian = localSettings().lang == LocalSettings::LANG_RUSSIAN;
  // With a checkpoint group shown, the first button also depends on the language, as setUp() shows
  // just one of the two load buttons.
  nav->first.reset(save ? (russian ? loadSaveBtn_RU : loadSaveBtn_EN).get() : okBtn.get());
  nav->back.reset(group ? group->find("MenuBtn") : nullptr);
}

void ChangePersMenu::updIndicators(int active) {
  int usable = 0;
  for (int k = 0; k < kSlots; ++k) {
    fw::GameObject* ind = at(indicators, k);
    if (!ind) continue;
    setActive(at(shiners, k), false);
    bool chosen = k == active;
    // The chosen character is not looked up here, yet it counts as usable below. With character 0
    // chosen and just character 1 unlocked besides it, usable is 2 and the lone-hero panel stays
    // hidden.
    bool available = !chosen && localSettings().isPersAllow(LocalSettings::PlayerType(k));
    if (chosen) setActive(at(shiners, k), true);
    if (!chosen && !available) {
      // A locked slot has its picture, and the background in the picture's first child, replaced
      // by grey ones where the lists provide them.
      fw::GameObject* img = at(imgs, k);
      if (k < int(grayPers.size())) ui::setSprite(img, grayPers[size_t(k)]);
      if (k < int(grayBg.size())) ui::setSprite(childOf(img, 0), grayBg[size_t(k)]);
    } else {
      ++usable;
    }
    setActive(childOf(ind, 0), chosen);
    setActive(childOf(ind, 1), false);
    setActive(childOf(ind, 2), !chosen && !available);
  }
  setActive(alone.get(), usable == 1);
  if (usable == 1) {
    // A fall ended the level, or the pause menu asked for heroes there are none of yet.
    bool fell = LevelSession::of(scene()).outcome() == LevelSession::Outcome::Failed;
    // Limited to the four names: a slot number of 4 would read past the table and gets the last
    // name instead.
    std::string name = translator().getKey(kNameKeys[std::clamp(active, 0, 3)]);
    std::string line = translator().getKey(fell ? "heroBroke" : "onlyHero");
    // Three is the length of "{0}". A translation without the placeholder is shown unchanged.
    if (size_t at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, name);
    ui::setText(aloneText.get(), line);
    // The picture is borrowed from the chosen slot, which the loop above does not grey.
    if (active >= 0 && active < int(imgs.size())) ui::setSprite(alonePic.get(), ui::spriteOf(imgs[size_t(active)].get()));
    setActive(persBtnsLayer.get(), false);
    for (auto& b : btnPers) setActive(b.get(), false);
    if (regularLoad) {
      fw::Vec3 p = regularLoad->transform().localPosition();
      regularLoad->transform().setLocalPosition(fw::Vec3(p.x, kSinglePersHeight, p.z));
      // Takes the x and z of the regular group too, so both groups stand in the same place.
      if (loadWithSave) loadWithSave->transform().setLocalPosition(fw::Vec3(p.x, kSinglePersHeight, p.z));
    }
  }
}

void ChangePersMenu::setPers(int id) {
  // Refuses numbers outside 0 to 3 and locked characters before anything is stored, so playerType
  // keeps its old value.
  if (id < 0 || id > 3 || !localSettings().isPersAllow(LocalSettings::PlayerType(id))) return;
  localSettings().playerType = LocalSettings::PlayerType(id);
  fw::Log::line(fw::enumName(localSettings().playerType));
  updIndicators(id);
  pulseOk();
}

void ChangePersMenu::pulseOk() { startTask(pulse()); }

// Grows and shrinks the button twice, one step after another: from scale 1 it goes to 1.25, 1,
// 1.25 and back to 1, about half a second in all.
fw::Task ChangePersMenu::pulse() {
  if (!okBtn) co_return;
  fw::Vec3 m = okBtn->transform().localScale();
  fw::Vec3 big = m * kPulseScale;
  for (fw::Vec3 target : {big, m, big, m}) {
    btnScaler = startTask(btnToScl(target, kPulseStep));
    while (btnScaler.running()) co_await fw::nextFrame();
  }
}

fw::Task ChangePersMenu::btnToScl(fw::Vec3 maxScl, float time) {
  if (!okBtn) co_return;
  fw::Vec3 s0 = okBtn->transform().localScale();
  float e = 0;
  for (;;) {
    // Checked again each round, as the button may have been destroyed while the task waited for a
    // frame.
    if (!okBtn) co_return;
    e += fw::Time::deltaTime();
    // A zero or negative time gives 2, which jumps to the target in the first round. With time
    // 0.125 at 60 frames a second, p is about 0.93 on the seventh frame and 1.07 on the eighth,
    // where the exact target is set.
    float p = time > 0 ? e / time : 2;
    if (p > 1) {
      okBtn->transform().setLocalScale(maxScl);
      btnScaler = {};
      co_return;
    }
    okBtn->transform().setLocalScale(s0 + (maxScl - s0) * p);
    co_await fw::nextFrame();
  }
}

void ChangePersMenu::toMenu() {
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->toMenu();
}

void ChangePersMenu::toMenuAsk() { ask(false); }
void ChangePersMenu::reloadFullAsk() { ask(true); }

void ChangePersMenu::ask(bool fullReload) {
  // The question depends on the stored checkpoint, not on which of the two actions was asked for.
  const char* msg = localSettings().levelSave ? "save_exit" : "menu_exit";
  fw::Ref<fw::GameObject> menu(&gameObject());
  fw::Ref<fw::GameObject> layer = persBtnsLayer;
  // Both states are noted before the hiding below, so that declining brings back what was there: a
  // layer that was already hidden stays hidden.
  bool menuShown = gameObject().activeSelf();
  bool layerShown = layer && layer->activeSelf();
  fw::Scene* level = &scene();  // the window lives in this scene, so the callback never outlives it
  YesNoWindow* w = YesNoWindow::open(
      yesNoTemplate, gameObject(), "pauseH", msg,
      [level, fullReload] {
        // The manager is looked up when the player answers, so an answer given after it has gone
        // does nothing.
        LevelManager* lm = LevelSession::of(*level).manager();
        if (!lm) return;
        if (fullReload) lm->reloadFullClick();
        else lm->toMenu();
      },
      [menu, layer, menuShown, layerShown] {
        if (menu) menu->setActive(menuShown);
        // Set after the menu, because showing the menu can run setUp() again, and that may hide
        // the layer.
        if (layer) layer->setActive(layerShown);
      });
  // Nothing is hidden until the window exists; if it could not be opened, the menu stays usable.
  if (!w) return;
  gameObject().setActive(false);
  if (layer) layer->setActive(false);
}

// The text is shown as given, without translation, and lasts until setUp() next writes the one for
// startOkText.
void ChangePersMenu::setBtnPlayText(std::string text) { ui::setText(buttonOkText.get(), text); }

FW_REGISTER(ChangePersMenu, fw::Component) {
  t.field("buttonOkText", &ChangePersMenu::buttonOkText);
  t.field("toMenuText", &ChangePersMenu::toMenuText);
  t.field("buttonOkTextS_EN", &ChangePersMenu::buttonOkTextS_EN);
  t.field("buttonOkTextS_RU", &ChangePersMenu::buttonOkTextS_RU);
  t.field("toMenuTextS", &ChangePersMenu::toMenuTextS);
  t.field("fullReloadText", &ChangePersMenu::fullReloadText);
  t.field("okBtn", &ChangePersMenu::okBtn);
  t.field("btnPers", &ChangePersMenu::btnPers);
  t.field("shiners", &ChangePersMenu::shiners);
  t.field("imgs", &ChangePersMenu::imgs);
  t.field("grayPers", &ChangePersMenu::grayPers);
  t.field("grayBg", &ChangePersMenu::grayBg);
  t.field("indicators", &ChangePersMenu::indicators);
  t.field("regularLoad", &ChangePersMenu::regularLoad);
  t.field("loadWithSave", &ChangePersMenu::loadWithSave);
  t.field("loadSaveBtn_EN", &ChangePersMenu::loadSaveBtn_EN);
  t.field("loadSaveBtn_RU", &ChangePersMenu::loadSaveBtn_RU);
  t.field("yesNoTemplate", &ChangePersMenu::yesNoTemplate);
  t.field("persBtnsLayer", &ChangePersMenu::persBtnsLayer);
  t.field("alone", &ChangePersMenu::alone);
  t.field("aloneText", &ChangePersMenu::aloneText);
  t.field("alonePic", &ChangePersMenu::alonePic);
  t.field("startOkText", &ChangePersMenu::startOkText);
  t.message("updBtns", &ChangePersMenu::updBtns);
  t.message("setPers", &ChangePersMenu::setPers);
  t.message("toMenu", &ChangePersMenu::toMenu);
  t.message("toMenuAsk", &ChangePersMenu::toMenuAsk);
  t.message("reloadFullAsk", &ChangePersMenu::reloadFullAsk);
  t.message("setBtnPlayText", &ChangePersMenu::setBtnPlayText);
  t.message("updIndicators", &ChangePersMenu::updIndicators);
  t.message("pulseOk", &ChangePersMenu::pulseOk);
}

}  // namespace fallwise
