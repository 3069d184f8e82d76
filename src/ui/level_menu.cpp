#include "ui/level_menu.h"

#include <algorithm>

#include "comics/comics_scheduler.h"
#include "core/screen_utils.h"
#include "platform/engine/engine.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "ui/load_scene.h"
#include "ui/ui_seam.h"

namespace fallwise {

namespace {
constexpr int kLevels = LevelCatalogue::LAST_LEVEL + 1;
constexpr float kPageStep = 0.25f;  // of the strip, per arrow press
}

fw::GameObject* LevelMenu::button(int i) const {
  if (!buttonParent) return nullptr;
  fw::Transform* t = buttonParent->transform().child(i);
  return t ? &t->gameObject() : nullptr;
}

void LevelMenu::awake() {
  if (debugMenu) debugMenu->setActive(fw::Time::isDevelopmentBuild());
  Utils::fixCamerasSize();
  auto catalogue = LevelCatalogue::parse(levelmap.text, levelmap.path);
  openMenuVal = localSettings().allowLevelCount();
  ui::setText(openMenuCounter.get(), std::to_string(openMenuVal));
  if (!buttonParent) return;
  int n = buttonParent->transform().childCount();
  for (int i = 0; i < n; ++i) {
    fw::GameObject* b = button(i);
    std::optional<std::string> entry = catalogue ? catalogue->entry(i) : std::nullopt;
    if (entry) {
      fw::Ref<LevelMenu> self(this);
      std::string s = *entry;
      ui::onClick(b, [self, s] {
        if (self) self->loadLevelName(s);
      });
    }
    // A button past the catalogue's end has no level to open.
    bool open = entry && localSettings().allowLevel(0, i);
    ui::setInteractable(b, open);
    if (localSettings().allowLevel(0, i - 1) && open) ui::setSprite(button(i - 1), greenT);
    if (localSettings().allowLevel(0, i + 1)) ui::setSprite(b, greenT);
    if (!localSettings().allowLevel(0, i)) ui::setSprite(b, grayT);
  }
  OnScroll(scrollValue);
  // The newest open level is where the player goes on: it has the focus, scrolled into view.
  fw::GameObject* newest = nullptr;
  for (int i = 0; i < n; ++i)
    if (ui::isInteractable(button(i))) newest = button(i);
  if (auto* nav = buttonParent->getComponentInParent<fw::ui::KeyNavigation>(); nav && newest) {
    nav->first.reset(newest);
    nav->focus(newest);
  }
}

void LevelMenu::loadLevelName(std::string s) {
  localSettings().restartedLevel = false;
  std::string level = std::string(LevelCatalogue::LEVELS_FOLDER) + s;
  if (auto c = comicsScheduler().showBefore(s)) {
    comicsScheduler().loadAfterComics = level;
    LoadScene::load("Comics/" + *c);
  } else {
    LoadScene::load(level);
  }
}

void LevelMenu::OnScroll(float val) {
  scrollValue = val;
  if (!canvas) return;
  fw::Vec3 p = canvas->transform().localPosition();
  p.x = minX + (maxX - minX) * val;
  canvas->transform().setLocalPosition(p);
}

void LevelMenu::back() { fw::SceneManager::loadScene(0); }

void LevelMenu::page(int direction) {
  auto* strip = buttonParent ? buttonParent->getComponentInParent<fw::ui::ScrollRect>() : nullptr;
  if (strip) strip->setValue(strip->value + (direction < 0 ? -kPageStep : kPageStep));
}

void LevelMenu::setPers(int i) { localSettings().playerType = LocalSettings::PlayerType(i); }

void LevelMenu::openAllLevels() {
  for (int i = 0; i < kLevels; ++i) localSettings().setAllowLevel(0, i, true);
  updButtons();
}

void LevelMenu::openMenuShiftVal(int n) {
  openMenuVal = std::clamp(openMenuVal + n, 1, kLevels);
  ui::setText(openMenuCounter.get(), std::to_string(openMenuVal));
  for (int i = 0; i < kLevels; ++i) localSettings().setAllowLevel(0, i, i < openMenuVal);
  updButtons();
}

void LevelMenu::reset() {
  localSettings().reset();
  fw::SceneManager::loadScene(0);
}

void LevelMenu::updButtons() {
  if (!buttonParent) return;
  int n = buttonParent->transform().childCount();
  for (int i = 0; i < n; ++i) {
    fw::GameObject* b = button(i);
    bool open = localSettings().allowLevel(0, i);
    ui::setInteractable(b, open);
    if (localSettings().allowLevel(0, i - 1) && open) ui::setSprite(button(i - 1), greenT);
    if (localSettings().allowLevel(0, i + 1)) ui::setSprite(b, greenT);
    ui::setSprite(b, open ? redT : grayT);
  }
}

FW_REGISTER(LevelMenu, fw::Component) {
  t.field("levelmap", &LevelMenu::levelmap);
  t.field("canvas", &LevelMenu::canvas);
  t.field("buttonParent", &LevelMenu::buttonParent);
  t.field("greenT", &LevelMenu::greenT);
  t.field("redT", &LevelMenu::redT);
  t.field("grayT", &LevelMenu::grayT);
  t.field("debugMenu", &LevelMenu::debugMenu);
  t.field("openMenuCounter", &LevelMenu::openMenuCounter);
  t.field("openMenuVal", &LevelMenu::openMenuVal);
  t.field("minX", &LevelMenu::minX);
  t.field("maxX", &LevelMenu::maxX);
  t.field("scrollValue", &LevelMenu::scrollValue);
  t.message("loadLevelName", &LevelMenu::loadLevelName);
  t.message("OnScroll", &LevelMenu::OnScroll);
  t.message("setPers", &LevelMenu::setPers);
  t.message("openAllLevels", &LevelMenu::openAllLevels);
  t.message("openMenuShiftVal", &LevelMenu::openMenuShiftVal);
  t.message("reset", &LevelMenu::reset);
  t.message("back", &LevelMenu::back);
  t.message("page", &LevelMenu::page);
  t.message("updButtons", &LevelMenu::updButtons);
}

}  // namespace fallwise
