/*
 * Plays one level without a window by driving the process-wide engine, clock, random generator and
 * input directly. prepareLevelRuns loads the shared data once; startLevelRun then puts that state
 * back to a known start, installs the hooks that feed the script and the physics, and loads the
 * level. playLevelRun steps frames and reads the level manager's flags after each one until the
 * run is decided. The preparation has to come first, because a run relies on the settings and
 * texts it loads.
 */
#include "app/level_run.h"

#include <memory>

#include "comics/comics_scheduler.h"
#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/engine/app_config.h"
#include "platform/engine/engine.h"
#include "platform/http/http.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "ui/init_static_objects.h"
#include "ui/translator.h"

namespace fw {

using fallwise::LevelCatalogue;
using fallwise::LevelManager;
using fallwise::LocalSettings;
using fallwise::comicsScheduler;
using fallwise::localSettings;
using fallwise::translator;

// Stops at the first problem and leaves what was already loaded in place, so after false no run
// should be started. The story table and the comics list are optional; the unlock map and the
// English table are not.
bool prepareLevelRuns(const std::vector<std::string>& entries, std::string& error) {
  try {
    const char* unlockFile = "data/characters.json";
    auto map = fallwise::readCharacterUnlockMap(Resources::readText(unlockFile), Resources::path(unlockFile));
    if (!map) {
      error = Resources::path(unlockFile) + ": not a JSON object";
      return false;
    }
    localSettings().load(*map);
    localSettings().lang = fallwise::InitStaticObjects::LANG_ENGLISH;
    if (!translator().init(Resources::readText("data/lang/en.json"))) {
      error = Resources::path("data/lang/en.json") + ": not a JSON object";
      return false;
    }
    if (Resources::exists("data/lang/en_story.json")) translator().merge(Resources::readText("data/lang/en_story.json"));
    if (Resources::exists("data/comics.json")) comicsScheduler().init(Resources::readText("data/comics.json"));
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  }
  // Reports are cancelled at once from now on; no worker thread is ever started, so forking stays safe.
  HttpClient::shared().shutdown();
  AppConfig::headless = true;
  AppConfig::width = 1280;
  AppConfig::height = 720;
  Screen::setSize(1280, 720);
  ui::UISystem::installPressHandler();
  // Building a level unawake reads and checks every template it names, once, for all runs.
  for (const std::string& e : entries) {
    try {
      SceneLoader::load(LevelCatalogue::LEVELS_FOLDER + e, false);
    } catch (const LoadError& err) {
      error = err.what();
      return false;
    }
  }
  return true;
}

void startLevelRun(const LevelRunSpec& spec) {
  Engine& engine = Engine::instance();
  // Comes first so that hooks of an earlier run are gone; otherwise two scripts would feed the
  // same input.
  engine.reset();
  Time::reset();
  Time::setDevelopmentBuild(false);
  // Seeded before the level is loaded, so random draws made during loading repeat as well.
  Random::seed(spec.gameSeed);
  Input::reset();
  Input::setScripted(true);
  // The level's own start: the character is chosen, the entry menu is behind us, and no
  // checkpoint is held (an earlier run in this process may have reached one).
  localSettings().playerType = LocalSettings::PlayerType(spec.character);
  localSettings().restartedLevel = true;
  localSettings().levelSave.reset();

  // Held by the hooks, so it lives exactly as long as they do.
  struct Playing {
    explicit Playing(const InputScript& s) : player(s) {}
    ScriptPlayer player;
    bool justStarted = false;
  };
  auto playing = std::make_shared<Playing>(spec.script);
  // Carries the news of a scene start over to the AfterSwitch hook below, which passes it to the
  // player once and clears it.
  engine.onSceneStarted.push_back([playing](const std::string&) { playing->justStarted = true; });
  engine.addHook(Phase::Input, [](Scene*) { Input::beginFrame(); });
  // Runs after a scene switch, so the player sees the name and frame number of the scene that will
  // use the input. Capturing engine by reference is fine here: it is the process-wide instance,
  // not a local.
  engine.addHook(Phase::AfterSwitch, [playing, &engine](Scene* s) {
    static const std::string kNoScene;
    playing->player.apply(s ? s->name() : kNoScene, Time::frameCount(), engine.sceneFrame(), playing->justStarted);
    playing->justStarted = false;
  });
  engine.addHook(Phase::Physics, [](Scene* s) { physicsFrame(s); });
  // Has to be last: the start callback must be registered by now to notice this level's start.
  engine.loadNow(LevelCatalogue::LEVELS_FOLDER + spec.entry);
}

// A level that can't load is reported as failed with 0 frames. If the frame limit runs out first,
// won and failed both stay false; the default 1800 frames are 30 seconds at 60 per second.
LevelRunResult playLevelRun(const LevelRunSpec& spec) {
  LevelRunResult r;
  try {
    startLevelRun(spec);
  } catch (const LoadError& e) {
    Log::error(e.what());
    r.failed = true;
    return r;
  }

  Engine& engine = Engine::instance();
  while (r.frames < spec.frameLimit && !engine.quitRequested()) {
    engine.runFrame();
    ++r.frames;
    Scene* level = engine.scene();
    const LevelManager* lm = level ? fallwise::LevelSession::of(*level).manager() : nullptr;
    if (!lm) continue;
    // Tested before the win, so a fall and a win seen after the same frame count as a fall.
    if (lm->failCalled) {
      r.failed = true;
      break;
    }
    // Keeps the time of the first frame in which the exit was seen reached. Play goes on until
    // winCalled, so a run that fails in between still has a winTime.
    if (lm->finishCalled && r.winTime < 0) r.winTime = Time::time();
    if (lm->winCalled) {
      // The win counts when the following level is open: for level 3 it asks about level 4 of the
      // same zone.
      r.won = localSettings().allowLevel(lm->selfZone, lm->selfLevel + 1);
      break;
    }
  }
  return r;
}

}  // namespace fw
