/*
 * Runs the pause menu, whose captions follow the current language and whose buttons swap the menu
 * for another window. Both swaps, to the settings and to the leave question, follow one pattern:
 * open the window first, hide the menu only if a window came back, and let a callback show the
 * menu again. A failed open therefore leaves the menu on screen instead of an empty pause. The
 * level is reached through the LevelSession's manager, which may be null and is tested at each
 * use.
 */
#include "ui/pause_menu.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/time/time.h"
#include "progress/local_settings.h"
#include "ui/settings_menu.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"
#include "ui/yes_no_window.h"

namespace fallwise {

void PauseMenu::start() {
  // Outside development builds the switches and their indicators are hidden here; each reference
  // may be unset.
  if (!fw::Time::isDevelopmentBuild()) {
    for (fw::GameObject* go : {cheatBtn.get(), resetBtn.get(), useSuccMenuBtn.get(), cheatIndicator.get(),
                               succMenuIndicator.get()})
      if (go) go->setActive(false);
  }
  updIndicators();
  captions();
}

// Again on every showing: the language may have changed in the settings.
void PauseMenu::onEnable() {
  updIndicators();
  captions();
}

void PauseMenu::captions() {
  ui::setText(head.get(), translator().getKey("pauseH"));
  ui::setText(toMenuText.get(), translator().getKey("toMenu"));
  ui::setText(restartText.get(), translator().getKey("restart"));
}

void PauseMenu::openSettings() {
  // The callback keeps a Ref and tests it, because the menu may be gone by the time the settings
  // close.
  fw::Ref<fw::GameObject> menu(&gameObject());
  SettingsMenu* s = SettingsMenu::open(scene(), settingsTemplate, false, [menu] {
    if (menu) menu->setActive(true);
  });
  if (s) gameObject().setActive(false);
}

void PauseMenu::updIndicators() {
  // The indicators are hidden outside development builds, so there is nothing to write.
  if (!fw::Time::isDevelopmentBuild()) return;
  ui::setText(cheatIndicator.get(), localSettings().immortalCheat ? "YES" : "NO");
  LevelManager* lm = LevelSession::of(scene()).manager();
  // Without a level manager the switch reads as "NO".
  bool succ = lm && lm->useSuccMenu;
  ui::setText(succMenuIndicator.get(), succ ? "YES" : "NO");
}

void PauseMenu::toMenu() {
  fw::Ref<fw::GameObject> menu(&gameObject());
  // With a level save present the question uses the "save_exit" text, otherwise "menu_exit".
  const char* msg = localSettings().levelSave ? "save_exit" : "menu_exit";
  fw::Scene* level = &scene();  // the window lives in this scene, so the callback never outlives it
  YesNoWindow* w = YesNoWindow::open(
      yesNoTemplate, gameObject(), "pauseH", msg,
      [level] {
        if (LevelManager* lm = LevelSession::of(*level).manager()) lm->toMenu();
      },
      [menu] {
        if (menu) menu->setActive(true);
      });
  if (w) gameObject().setActive(false);
}

void PauseMenu::changeCheat() {
  localSettings().immortalCheat = !localSettings().immortalCheat;
  localSettings().save();
  updIndicators();
}

void PauseMenu::useSuccMenu() {
  // Without a manager nothing is toggled and the indicators are just redrawn.
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->setUseSuccMenu(!lm->useSuccMenu);
  updIndicators();
}

// Asks nothing: the local settings are reset first, then the level is left if it has a manager.
void PauseMenu::reset() {
  localSettings().reset();
  if (LevelManager* lm = LevelSession::of(scene()).manager()) lm->toMenu();
}

FW_REGISTER(PauseMenu, fw::Component) {
  t.field("head", &PauseMenu::head);
  t.field("toMenuText", &PauseMenu::toMenuText);
  t.field("restartText", &PauseMenu::restartText);
  t.field("cheatIndicator", &PauseMenu::cheatIndicator);
  t.field("succMenuIndicator", &PauseMenu::succMenuIndicator);
  t.field("cheatBtn", &PauseMenu::cheatBtn);
  t.field("resetBtn", &PauseMenu::resetBtn);
  t.field("useSuccMenuBtn", &PauseMenu::useSuccMenuBtn);
  t.field("yesNoTemplate", &PauseMenu::yesNoTemplate);
  t.field("settingsTemplate", &PauseMenu::settingsTemplate);
  t.message("toMenu", &PauseMenu::toMenu);
  t.message("openSettings", &PauseMenu::openSettings);
  t.message("changeCheat", &PauseMenu::changeCheat);
  t.message("useSuccMenu", &PauseMenu::useSuccMenu);
  t.message("reset", &PauseMenu::reset);
}

}  // namespace fallwise
