/*
 * Sets up what one run of the game stands on and takes it down again. startServices makes the run
 * state, opens the store in the data directory, loads the options and hands them to applySettings,
 * which passes them on to audio and window. rememberWindow copies the window's state back into
 * those same options, so it has to be called before stopServices, which closes the store and drops
 * the state.
 */
#include "app/services.h"

#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "analytics/stat.h"
#include "core/game_state.h"
#include "platform/audio/audio.h"
#include "platform/device/device.h"
#include "platform/http/http.h"
#include "platform/log/log.h"
#include "platform/storage/kv_store.h"
#include "platform/window/display.h"

namespace fw {

namespace {
// The one game state of a program run, installed from startServices to stopServices.
struct RunState {
  fallwise::GameState game;
  // Declared after game, so it is destroyed first, while the game it was built on still exists.
  fallwise::GameState::Installed installed{game};
};
std::unique_ptr<RunState> runState;
}  // namespace

bool startServices(const CommandLine& cl, std::string& error) {
  runState.reset();  // the old one puts back what it replaced first
  runState = std::make_unique<RunState>();
  std::string dir = Device::resolveDataDir(cl.dataDir.empty() ? std::nullopt : std::optional<std::string>(cl.dataDir));
  if (dir.empty()) {
    error = "no data directory (set --data-dir, XDG_DATA_HOME or HOME)";
    return false;
  }
  Device::setDataDir(dir);
  if (!cl.lang.empty()) Device::setLanguageOverride(cl.lang);
  // The store says in one line what is wrong with the directory or the file (moved aside,
  // read-only, held by another running copy); the game goes on either way.
  Prefs::open(dir);
  runState->game.options.load();
  runState->game.noStats = cl.noStats;
  applySettings(runState->game.options);
  return true;
}

void applySettings(const fallwise::UserSettings& o) {
  Audio::setMusicVolume(o.musicVolume);
  Audio::setSoundVolume(o.soundVolume);
  Audio::setMusicFade(1);
  Display::reset();
  Display::reportFullscreen(o.fullscreen);
  if (o.window) Display::reportPlace({o.window->x, o.window->y, o.window->width, o.window->height});
  // Adding 0.5 before the cast rounds to the nearest whole percent: a volume of 0.456 gives 46.1
  // and is logged as 46.
  Log::format("SETTINGS music {0} sound {1} fullscreen {2} statistics {3}", int(Audio::musicVolume() * 100 + 0.5f),
              int(Audio::soundVolume() * 100 + 0.5f), Display::fullscreen() ? "on" : "off",
              fallwise::Stat::allowed() ? "on" : "off");
}

void rememberWindow() {
  if (!runState) return;
  fallwise::UserSettings& o = runState->game.options;
  fallwise::UserSettings before = o;
  o.fullscreen = Display::fullscreen();
  if (auto p = Display::place()) o.window = fallwise::UserSettings::WindowPlace{p->x, p->y, p->width, p->height};
  // Saves only on a real change. When the display has no place to give, the stored one stays as it
  // was.
  if (!(o == before)) o.save();
}

void stopServices() {
  Prefs::flush();
  Prefs::close();
  HttpClient::shared().shutdown();
  runState.reset();
}

bool startSceneHandlesOverride() { return true; }

std::string defaultAssetsDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For a program at /opt/x/bin/fallwise this tries /opt/x/bin/assets, /opt/x/assets and
    // /opt/x/share/fallwise/assets, in that order. A folder counts only if it has scenes/ inside,
    // so an unrelated assets folder is passed over.
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
                       exe.parent_path() / ".." / "share" / "fallwise" / "assets"})
      if (fs::is_directory(p / "scenes", ec)) return p.lexically_normal().string();
  }
#ifdef FALLWISE_SOURCE_DIR
  return std::string(FALLWISE_SOURCE_DIR) + "/assets";
#else
  return "assets";
#endif
}

}  // namespace fw
