#include "ui/init_static_objects.h"

#include "analytics/stat.h"
#include "comics/comics_scheduler.h"
#include "core/game_state.h"
#include "platform/engine/app_config.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/social/social_sdk.h"
#include "platform/storage/kv_store.h"
#include "platform/time/time.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "ui/game_settings.h"
#include "ui/settings_menu.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"
#include "ui/yes_no_window.h"

namespace fallwise {

void InitStaticObjects::awake() {
  if (!gameState().startedUp) {
    gameState().startedUp = true;
    startUp();
  } else {
    // Back from the level menu: the run's start-up is done (the funnel and the chosen hero
    // stay as they are); the scene's own caption follows the language.
    ui::setText(PlayBtnText.get(), translator().getKey("play"));
  }
  goToOverride();
}

void InitStaticObjects::startUp() {
  fw::Screen::autorotateToPortrait = false;
  fw::Screen::autorotateToPortraitUpsideDown = false;
  fw::Screen::autorotateToLandscapeLeft = true;
  fw::Screen::autorotateToLandscapeRight = true;
  fw::Screen::orientation = fw::Screen::Orientation::AutoRotation;

  localSettings().load(readCharacterUnlockMap(PersOpener.text, PersOpener.path));
  localSettings().playerType = LocalSettings::PlayerType::Man;

  // --lang, else the player's choice, else the system's language.
  localSettings().lang = SettingsMenu::russianChosen() ? LocalSettings::LANG_RUSSIAN : LANG_ENGLISH;
  if (fw::Time::isDevelopmentBuild() && UseForceLang) localSettings().lang = ForceLang;

  bool russian = localSettings().lang == LocalSettings::LANG_RUSSIAN;
  const fw::TextAsset& table = russian ? TranslatorRU : TranslatorEN;
  if (!translator().init(table.text)) fw::Log::error(table.path + ": translation table is not a JSON object");
  const fw::TextAsset& story = russian ? StoryRU : StoryEN;
  if (!story.empty()) translator().merge(story.text);

  comicsScheduler().init(ComicsMap.text);

  Stat::startSdk();

  ui::setText(PlayBtnText.get(), translator().getKey("play"));

  if (!stat) stat = gameObject().addComponent<Stat>();
  stat->stage(Stat::Stage::game_start);
  tellIfProgressLost();
}

// A progress file that could not be read was moved aside: the player hears of it once, here.
void InitStaticObjects::tellIfProgressLost() {
  fw::KeyValueStore& store = fw::Prefs::store();
  if (store.movedAsideTo().empty() || !fw::AppConfig::sceneOverride.empty()) return;
  fw::GameObject* canvas = PlayBtnText ? &PlayBtnText->transform().root()->gameObject() : nullptr;
  if (!canvas) return;
  fw::Log::line("PROGRESS LOST: told the player (" + store.movedAsideTo() + ")");
  store.forgetMovedAside();
  if (YesNoWindow* w = YesNoWindow::open(YesNoTemplate, *canvas, "progressLostH", "progressLost", [] {}, [] {}))
    w->notice = true;
}

// --scene NAME: the start-up above ran; go on to NAME instead of waiting for Play.
void InitStaticObjects::goToOverride() {
  if (fw::AppConfig::sceneOverride.empty()) return;
  std::string name = fw::AppConfig::sceneOverride;
  fw::AppConfig::sceneOverride.clear();
  if (!fw::SceneManager::exists(name)) {
    fw::Log::error("--scene " + name + ": no such scene");
    fw::Engine::instance().quit(2);
    return;
  }
  fw::SceneManager::loadScene(name);
}

void InitStaticObjects::openSettings() {
  fw::Ref<fw::GameObject> caption = PlayBtnText;
  // The language may have changed: the Play caption follows.
  SettingsMenu::open(scene(), SettingsTemplate, true, [caption] {
    if (caption) ui::setText(caption.get(), translator().getKey("play"));
  });
}

void InitStaticObjects::quitAsk() {
  fw::GameObject* canvas = PlayBtnText ? &PlayBtnText->transform().root()->gameObject() : nullptr;
  if (!canvas) {
    fw::Engine::instance().quit(0);
    return;
  }
  YesNoWindow::open(YesNoTemplate, *canvas, "gameTitle", "quit_confirm", [] { fw::Engine::instance().quit(0); }, [] {});
}

void InitStaticObjects::click() {
  // One press: the button says at once that it was taken, and later presses wait with it for
  // the scene it opens (which can take a while when the statistics server is slow).
  if (playTaken) return;
  playTaken = true;
  if (PlayBtnText) {
    ui::setText(PlayBtnText.get(), translator().getKey("loading"));
    if (fw::Transform* btn = PlayBtnText->transform().parent()) ui::setInteractable(&btn->gameObject(), false);
  }
  fw::Log::format("firstIn: {0}", localSettings().firstIn ? "True" : "False");
  if (!localSettings().firstIn) {
    fw::SceneManager::loadScene(1);
    return;
  }
  localSettings().firstIn = false;

  auto catalogue = LevelCatalogue::parse(LevelMap.text, LevelMap.path);
  std::optional<std::string> entry = catalogue ? catalogue->entry(0) : std::nullopt;
  if (!entry) {
    fw::SceneManager::loadScene(1);
    return;
  }
  std::string level = std::string(LevelCatalogue::LEVELS_FOLDER) + *entry;
  comicsScheduler().loadAfterComics = level;
  std::optional<std::string> comics = comicsScheduler().showBefore(*entry);
  // Without a before-comics the first level opens at once.
  std::string next = comics ? *comics : level;
  if (!comics) comicsScheduler().loadAfterComics.clear();
  if (!stat) stat = gameObject().addComponent<Stat>();
  stat->stage(Stat::Stage::play_pressed, 0, [next] { fw::SceneManager::loadScene(next); });
}

FW_REGISTER(InitStaticObjects, fw::Component) {
  t.field("PersOpener", &InitStaticObjects::PersOpener);
  t.field("TranslatorEN", &InitStaticObjects::TranslatorEN);
  t.field("TranslatorRU", &InitStaticObjects::TranslatorRU);
  t.field("StoryEN", &InitStaticObjects::StoryEN);
  t.field("StoryRU", &InitStaticObjects::StoryRU);
  t.field("ComicsMap", &InitStaticObjects::ComicsMap);
  t.field("LevelMap", &InitStaticObjects::LevelMap);
  t.field("PlayBtnText", &InitStaticObjects::PlayBtnText);
  t.field("SettingsTemplate", &InitStaticObjects::SettingsTemplate);
  t.field("UseForceLang", &InitStaticObjects::UseForceLang);
  t.field("ForceLang", &InitStaticObjects::ForceLang);
  t.field("playTaken", &InitStaticObjects::playTaken);
  t.message("click", &InitStaticObjects::click);
  t.message("openSettings", &InitStaticObjects::openSettings);
  t.message("quitAsk", &InitStaticObjects::quitAsk);
  t.field("YesNoTemplate", &InitStaticObjects::YesNoTemplate);
}

}  // namespace fallwise
