/*
 * Turns the level catalogue into a strip of cards and starts the level that is picked. awake()
 * parses the catalogue into entries_, binds the clicks and paints the cards; built() and
 * paintName() read entries_, so it has to be filled first. A card can be played when its unlock
 * flag in localSettings() is set and its scene exists. A click runs loadLevelName(), which goes to
 * the level directly or through a comics scene. The debug actions rewrite the unlock flags and
 * repaint through updButtons().
 */
#include "ui/level_menu.h"

#include <algorithm>
#include <cctype>

#include "comics/comics_scheduler.h"
#include "core/game_state.h"
#include "core/screen_utils.h"
#include "platform/engine/engine.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "ui/load_scene.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

namespace {
// Levels are numbered from 0, so the count is one more than the last index.
constexpr int kLevels = LevelCatalogue::LAST_LEVEL + 1;
constexpr float kPageStep = 0.25f;  // of the strip, per arrow press
const fw::Color kLockedName{0.62f, 0.66f, 0.74f, 1};
const fw::Color kOpenName{0.93f, 0.95f, 1, 1};
}

std::string LevelMenu::levelName(const std::string& entry) {
  std::string key = "level_" + entry;
  if (translator().has(key)) return translator().getKey(key);
  // An entry without a name in the table: its own words, "L07_DoorBell" -> "Door Bell".
  std::string words;
  size_t from = entry.find('_');
  // Skips the prefix up to the first underscore; a name without one is used from its first letter.
  from = from == std::string::npos ? 0 : from + 1;
  for (size_t i = from; i < entry.size(); ++i) {
    char c = entry[i];
    // A later underscore becomes a space, and the back() test keeps the capital after it from
    // adding a second one: "L07_Old_Mill" gives "Old Mill". Each capital in a row is split off, so
    // "TV" gives "T V". back() has a character to read because i > from means one was already
    // appended.
    if (c == '_') c = ' ';
    else if (i > from && std::isupper(static_cast<unsigned char>(c)) && words.back() != ' ') words += ' ';
    words += c;
  }
  return words;
}

bool LevelMenu::built(int i) const {
  // Indexes outside the catalogue and empty entries count as not built, so callers can pass the
  // index of a surplus card.
  if (i < 0 || i >= int(entries_.size()) || entries_[size_t(i)].empty()) return false;
  return fw::SceneManager::exists(LevelCatalogue::LEVELS_FOLDER + entries_[size_t(i)]);
}

void LevelMenu::paintName(int i) {
  fw::GameObject* b = button(i);
  fw::GameObject* name = b ? b->find("Name") : nullptr;
  if (!name) return;
  if (i >= int(entries_.size()) || entries_[size_t(i)].empty()) {
    ui::setText(name, "");
    return;
  }
  // A level in the catalogue whose scene is not in the game yet says so on its card.
  ui::setText(name, built(i) ? levelName(entries_[size_t(i)]) : translator().getKey("level_soon"));
  ui::setTextColor(name, localSettings().allowLevel(0, i) && built(i) ? kOpenName : kLockedName);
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
  entries_.clear();
  // If the catalogue can't be parsed, entries_ stays empty, built() is false for each card, and
  // the whole strip ends up gray and disabled.
  if (catalogue) entries_ = catalogue->levels;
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
      // Bound for locked cards as well: updButtons() only switches interactability, so a card
      // unlocked later already has its handler. The lambda keeps its own copy of the entry,
      // because the loop's variables are gone by the time of the click, and tests self before
      // using the menu.
      ui::onClick(b, [self, s] {
        if (self) self->loadLevelName(s);
      });
    }
    // A button past the catalogue's end, or of a level not built yet, has nothing to open.
    bool open = entry && built(i) && localSettings().allowLevel(0, i);
    ui::setInteractable(b, open);
    // A playable card marks the one before it as passed. With levels 0 to 2 unlocked and built and
    // 3 locked, cards 0 and 1 turn green, while card 2 keeps the sprite it has in the scene.
    if (localSettings().allowLevel(0, i - 1) && open) ui::setSprite(button(i - 1), greenT);
    if (localSettings().allowLevel(0, i + 1)) ui::setSprite(b, greenT);
    if (!localSettings().allowLevel(0, i) || !built(i)) ui::setSprite(b, grayT);
    paintName(i);
  }
  // Painted last: a later card's rule may have coloured one that cannot be played.
  for (int i = 0; i < n; ++i)
    if (!built(i)) ui::setSprite(button(i), grayT);
  OnScroll(scrollValue);
  // The newest open level is where the player goes on: it has the focus, scrolled into view.
  fw::GameObject* newest = nullptr;
  // There is no early exit, so the playable card with the highest index wins; with none, the focus
  // is left alone.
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
    // Set before the comics scene is loaded, since this is where the level to open afterwards is
    // remembered.
    comicsScheduler().loadAfterComics = level;
    LoadScene::load("Comics/" + *c, true);
  } else {
    // The menu is all canvas: the loading screen shows it behind, not a bare background.
    LoadScene::load(level, true);
  }
}

void LevelMenu::OnScroll(float val) {
  scrollValue = val;
  if (!canvas) return;
  fw::Vec3 p = canvas->transform().localPosition();
  // Linear from minX at 0 to maxX at 1: with minX 0 and maxX -2000, a value of 0.25 puts the strip
  // at -500.
  p.x = minX + (maxX - minX) * val;
  canvas->transform().setLocalPosition(p);
}

void LevelMenu::back() { fw::SceneManager::loadScene(0); }

void LevelMenu::page(int direction) {
  auto* strip = buttonParent ? buttonParent->getComponentInParent<fw::ui::ScrollRect>() : nullptr;
  // Only the sign of direction counts, and 0 pages forward like 1.
  if (strip) strip->setValue(strip->value + (direction < 0 ? -kPageStep : kPageStep));
}

// The cast is unchecked, so i has to be the number of an existing PlayerType.
void LevelMenu::setPers(int i) { localSettings().playerType = LocalSettings::PlayerType(i); }

void LevelMenu::openAllLevels() {
  for (int i = 0; i < kLevels; ++i) localSettings().setAllowLevel(0, i, true);
  updButtons();
}

void LevelMenu::openMenuShiftVal(int n) {
  // The lower bound of 1 keeps level 0 open however far the counter is turned down.
  openMenuVal = std::clamp(openMenuVal + n, 1, kLevels);
  ui::setText(openMenuCounter.get(), std::to_string(openMenuVal));
  // Rewrites the flag of each level, so lowering the counter locks levels again: a value of 3
  // opens 0, 1 and 2 and locks the rest.
  for (int i = 0; i < kLevels; ++i) localSettings().setAllowLevel(0, i, i < openMenuVal);
  updButtons();
}

void LevelMenu::reset() {
  localSettings().reset();
  // Fresh progress: the start scene starts up again, as on a first run.
  gameState().startedUp = false;
  // The flag has to be cleared before this load, because the start scene's awake() reads it to
  // choose between the full start-up and a mere caption refresh.
  fw::SceneManager::loadScene(0);
}

void LevelMenu::updButtons() {
  if (!buttonParent) return;
  int n = buttonParent->transform().childCount();
  for (int i = 0; i < n; ++i) {
    fw::GameObject* b = button(i);
    bool open = localSettings().allowLevel(0, i) && built(i);
    ui::setInteractable(b, open);
    // Runs in the turn after card i - 1 was painted red, so green replaces red there. With levels
    // 0 to 2 playable and 3 locked, card 1 goes red, then green in turn 2, and card 2 stays red as
    // the newest one.
    if (localSettings().allowLevel(0, i - 1) && open) ui::setSprite(button(i - 1), greenT);
    if (localSettings().allowLevel(0, i + 1)) ui::setSprite(b, greenT);
    ui::setSprite(b, open ? redT : grayT);
    paintName(i);
  }
  for (int i = 0; i < n; ++i)
    if (!built(i)) ui::setSprite(button(i), grayT);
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
