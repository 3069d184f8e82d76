/*
 * Runs the whole game for one command line and answers its exit status. It checks the log file,
 * assets, script and recording first, then sets the clock, seed and configuration, starts the
 * services and the frontend, and ties them to the engine through per-phase hooks. After choosing
 * and loading the first scene it runs frames until something asks the engine to quit. Shutdown
 * then goes in a fixed order, since the hooks refer to local variables here.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/command_line.h"
#include "app/content_check.h"
#include "platform/engine/app_config.h"
#include "platform/engine/engine.h"
#include "platform/engine/frontend.h"
#include "platform/input/input_script.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "platform/window/display.h"
#include "app/services.h"

namespace fw {

namespace fs = std::filesystem;


// Failures during set-up print one line and return 2; after that the status is whatever was passed
// to engine.quit().
int runApp(const CommandLine& cl) {
  if (!cl.log.empty() && !Log::openFile(cl.log)) {
    std::cerr << "fallwise: " << cl.log << ": cannot write the log file\n";
    return 2;
  }
  std::string assets = cl.assets.empty() ? defaultAssetsDir() : cl.assets;
  if (!fs::is_directory(fs::path(assets) / "scenes")) {
    std::cerr << "fallwise: " << assets << ": not an asset folder (no scenes/ inside)\n";
    return 2;
  }
  // Must precede checkContent, which finds its files through this root.
  Resources::setRoot(assets);
  if (std::string fault = checkContent(); !fault.empty()) {
    std::cerr << "fallwise: " << fault << "\n";
    return 2;
  }

  // The script and the recording are opened before the services start, so a bad path can return at
  // once with nothing to shut down.
  std::unique_ptr<ScriptPlayer> player;
  if (!cl.input.empty()) {
    try {
      player = std::make_unique<ScriptPlayer>(InputScript::load(cl.input));
    } catch (const std::exception& e) {
      std::cerr << "fallwise: " << e.what() << "\n";
      return 2;
    }
    Input::setScripted(true);
  }
  std::unique_ptr<ScriptRecorder> recorder;
  if (!cl.record.empty()) {
    recorder = std::make_unique<ScriptRecorder>(cl.record);
    if (!recorder->ok()) {
      std::cerr << "fallwise: " << cl.record << ": cannot write the recording\n";
      return 2;
    }
  }

  // Set before startServices, so the services already find the clock, the seed and the
  // configuration of this run.
  Time::reset();
  Time::setDevelopmentBuild(cl.dev);
  Random::seed(cl.seed);
  AppConfig::headless = cl.headless;
  AppConfig::language = cl.lang;
  AppConfig::statsUrl = cl.statsUrl;
  AppConfig::width = cl.width;
  AppConfig::height = cl.height;
  Screen::setSize(cl.width, cl.height);

  std::string err;
  if (!startServices(cl, err)) {
    std::cerr << "fallwise: " << err << "\n";
    return 2;
  }

  FrontendOptions fo;
  fo.headless = cl.headless;
  fo.width = cl.width;
  fo.height = cl.height;
  // A headless run draws nothing unless a picture is wanted, either for --screenshot or because
  // each frame is to be drawn.
  fo.offscreen = cl.headless && (!cl.screenshot.empty() || cl.drawEveryFrame);
  fo.everyFrame = cl.drawEveryFrame;
  fo.sizeGiven = cl.sizeGiven;
  std::unique_ptr<Frontend> frontend = createFrontend(fo);
  if (!frontend) {
    std::cerr << "fallwise: cannot open a window (no display? --headless runs without one)\n";
    stopServices();
    return 2;
  }

  Engine& engine = Engine::instance();
  bool justStarted = false;
  // Set when a scene starts and cleared in the AfterSwitch hook once both the player and the
  // recorder have seen it.
  engine.onSceneStarted.push_back([&](const std::string&) { justStarted = true; });
  engine.addHook(Phase::Input, [&](Scene*) {
    Input::beginFrame();
    Display::beginFrame();
    // pumpEvents() answers false when the window side wants to end, which counts as a normal exit.
    if (!frontend->pumpEvents()) engine.quit(0);
  });
  engine.addHook(Phase::AfterSwitch, [&](Scene* s) {
    static const std::string kNoScene;
    const std::string& name = s ? s->name() : kNoScene;
    // Played before the recorder captures, so recording a scripted run includes the script's
    // input.
    if (player) player->apply(name, Time::frameCount(), engine.sceneFrame(), justStarted);
    if (recorder) recorder->capture(name, engine.sceneFrame(), justStarted);
    justStarted = false;
  });
  // Menus take their keys before the game's components read them.
  engine.addHook(Phase::AfterSwitch, [](Scene* s) {
    if (s) ui::UISystem::processKeys(*s);
  });
  engine.addHook(Phase::Physics, [](Scene* s) { physicsFrame(s); });
  engine.addHook(Phase::Render, [&](Scene* s) {
    frontend->render(s);
    // Lets the frontend get the next scene ready while the current one is still on screen.
    if (const Scene* next = engine.preparedScene()) frontend->warmUp(*next);
    // The frame has to match exactly: with --frames 100 --at 200 the run ends first and no picture
    // is written. The picture is taken after drawing and before present().
    if (!cl.screenshot.empty() && (long long)Time::frameCount() == cl.at) {
      bool saved = frontend->screenshot(cl.screenshot);
      if (!saved) Log::error(cl.screenshot + ": could not write the screenshot");
      // Headless, the picture is what the run was for, unless --frames asks for more.
      if (cl.headless && cl.frames < 0) Engine::instance().quit(saved ? 0 : 1);
    }
    frontend->present();
  });

  // --scene names what this run is for: until that scene is in, failing to load it ends the run
  // with status 2 (the loader has printed the one-line reason).
  std::string wanted = cl.scene.empty() ? std::string() : SceneLoader::resolve(cl.scene);
  // wanted holds the resolved name, the form compared here. Once cleared, a later failed load no
  // longer ends the run through the handler below.
  engine.onSceneStarted.push_back([&](const std::string& name) {
    if (name == wanted) wanted.clear();
  });
  engine.onLoadError = [&](const std::string&) {
    if (!wanted.empty()) engine.quit(2);
  };

  // The start scene runs its start-up and then goes on to --scene itself.
  AppConfig::sceneOverride = cl.scene;
  // With --scene X and a start scene that handles the override, the start scene loads first and X
  // stays in sceneOverride. Without such a start scene X is loaded directly and the override is
  // cleared, so nothing jumps to it a second time. With no --scene the first scene of the build
  // list is used.
  const auto& build = SceneLoader::buildList();
  std::string first;
  if (!build.empty() && !SceneLoader::resolve(build[0]).empty() && startSceneHandlesOverride()) first = build[0];
  else if (!cl.scene.empty()) {
    first = cl.scene;
    AppConfig::sceneOverride.clear();
  } else if (!build.empty()) first = build[0];
  if (first.empty() || SceneLoader::resolve(first).empty()) {
    std::cerr << "fallwise: " << Resources::path("scenes/" + (first.empty() ? std::string("<start>") : first) + ".json")
              << ": no such scene\n";
    stopServices();
    return 2;
  }
  try {
    engine.loadNow(first);
  } catch (const LoadError& e) {
    std::cerr << "fallwise: " << e.what() << "\n";
    stopServices();
    return 2;
  }

  while (!engine.quitRequested()) {
    engine.runFrame();
    // A frames value of -1 means no limit, hence the test for zero or more.
    if (cl.frames >= 0 && (long long)Time::frameCount() >= cl.frames) engine.quit(0);
  }

  // Written before engine.reset(), while the scene is still there. A dump that can't be opened is
  // reported but doesn't change the exit status.
  if (!cl.dump.empty()) {
    std::ofstream out(cl.dump);
    if (!out) std::cerr << "fallwise: " << cl.dump << ": cannot write the dump\n";
    else if (engine.scene()) SceneLoader::dump(*engine.scene(), out);
  }
  // Read before the reset below. The reset drops the hooks, which use frontend, player and
  // recorder by reference, and so has to come before frontend is released.
  int status = engine.exitStatus();
  engine.reset();
  // Done while the frontend still exists; a headless run has no window to remember.
  if (!cl.headless) rememberWindow();
  frontend.reset();
  stopServices();
  // Closed last, so messages from the shutdown steps above can still reach the file.
  Log::closeFile();
  return status;
}

}  // namespace fw
