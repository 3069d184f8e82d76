#pragma once
// The frame loop and scene switching. One frame, in this order:
//   input -> pending scene switch -> scripted input -> physics -> update() -> tasks due ->
//   destroy queue -> render -> end-of-frame waits -> clock advance.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace fw {

struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  // While false, the scene is prepared but does not replace the running one.
  bool allowSceneActivation = true;
  bool failed = false;
  std::string sceneName;
};

enum class Phase { Input, AfterSwitch, Physics, Render, EndOfFrame };

class Engine {
 public:
  static Engine& instance();

  Scene* scene() const { return scene_.get(); }
  // Frames since the running scene became the running scene (0 on its first frame).
  uint64_t sceneFrame() const;

  // Answers an id for removeHook. A hook may be removed at any time, even from inside a hook.
  int addHook(Phase phase, std::function<void(Scene*)> fn);
  void removeHook(int id);
  void clearHooks();

  // Replace the running scene at the next frame's switch. Answers false (and logs one line) when
  // no scene has that name; the running scene then stays. A switch still pending is replaced,
  // and its operation (if it had one) ends as failed.
  bool requestScene(const std::string& name);
  std::shared_ptr<AsyncOperation> requestSceneAsync(const std::string& name);
  // The scene loaded for a switch whose operation holds its activation back; null otherwise.
  const Scene* preparedScene() const { return prepared_.get(); }
  // Forgets a requested scene switch that has not happened yet.
  void cancelPendingScene();
  // Load and start a scene at once (program start, tests). Throws LoadError.
  void loadNow(const std::string& name);
  // Installs a scene built elsewhere (tests).
  void setScene(std::unique_ptr<Scene> s);

  void runFrame();
  void quit(int status = 0) {
    quitRequested_ = true;
    exitStatus_ = status;
  }
  bool quitRequested() const { return quitRequested_; }
  int exitStatus() const { return exitStatus_; }
  void reset();  // drops the scene and hooks (tests)

  // Called with the full name each time a scene becomes the running one.
  std::vector<std::function<void(const std::string&)>> onSceneStarted;
  // Called with the one-line message when a requested scene cannot be loaded.
  std::function<void(const std::string&)> onLoadError;

 private:
  void applyPending();
  void dropPendingOp();  // ends the held operation, if any, as failed
  void install(std::unique_ptr<Scene> s);
  void runHooks(Phase p);

  std::unique_ptr<Scene> scene_;
  uint64_t sceneStartFrame_ = 0;
  std::string pending_;
  std::shared_ptr<AsyncOperation> pendingOp_;
  std::unique_ptr<Scene> prepared_;
  struct Hook {
    int id;
    Phase phase;
    std::function<void(Scene*)> fn;
    bool removed = false;
  };
  // Hooks are called where they are stored, so they stay put while the list grows (a deque) and
  // removed ones are dropped only when no hook is running.
  std::deque<Hook> hooks_;
  int hooksRunning_ = 0;
  bool hooksRemoved_ = false;
  void dropRemovedHooks();
  int nextHookId_ = 1;
  bool quitRequested_ = false;
  int exitStatus_ = 0;
};

// Scene loading as the game calls it.
class SceneManager {
 public:
  static void loadScene(const std::string& name) { Engine::instance().requestScene(name); }
  static void loadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name) {
    return Engine::instance().requestSceneAsync(name);
  }
  static std::string activeSceneName();
  static bool exists(const std::string& name);
};

}  // namespace fw
