/*
 * Runs the game frame by frame and swaps requested scenes at one fixed point in the frame. A
 * request only records the scene; applyPending(), early in runFrame(), loads it and either
 * installs it or keeps it prepared while its operation withholds activation. Hooks registered per
 * phase run around the scene's own update, and one removed during a run is only marked until no
 * hook is running.
 */
#include "platform/engine/engine.h"

#include "platform/log/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"

namespace fw {

Engine& Engine::instance() {
  static Engine e;
  return e;
}

uint64_t Engine::sceneFrame() const { return Time::frameCount() - sceneStartFrame_; }

int Engine::addHook(Phase p, std::function<void(Scene*)> fn) {
  dropRemovedHooks();
  int id = nextHookId_++;
  hooks_.push_back({id, p, std::move(fn)});
  // Calling an empty std::function throws, so such a hook is stored as removed: it gets an id but
  // is never run.
  if (!hooks_.back().fn) hooks_.back().removed = hooksRemoved_ = true;
  return id;
}

void Engine::dropRemovedHooks() {
  if (hooksRunning_ > 0 || !hooksRemoved_) return;
  hooksRemoved_ = false;
  std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
}

void Engine::removeHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) h.removed = hooksRemoved_ = true;
  dropRemovedHooks();
}
void Engine::clearHooks() {
  for (auto& h : hooks_) h.removed = true;
  hooksRemoved_ = !hooks_.empty();
  dropRemovedHooks();
}

void Engine::runHooks(Phase p) {
  // By index: a hook may add or remove hooks while it runs (added ones wait their turn in the
  // list, removed ones stay stored until no hook runs).
  struct Running {
    Engine& e;
    // A count rather than a flag, so a run started from inside a hook does not sweep the list
    // under the outer one.
    explicit Running(Engine& en) : e(en) { ++e.hooksRunning_; }
    ~Running() {
      --e.hooksRunning_;
      e.dropRemovedHooks();
    }
  } running(*this);
  for (size_t i = 0; i < hooks_.size(); ++i) {
    Hook& h = hooks_[i];
    if (h.phase == p && !h.removed) h.fn(scene_.get());
  }
}

bool Engine::requestScene(const std::string& name) {
  std::string full = SceneLoader::resolve(name);
  if (full.empty()) {
    std::string msg = Resources::path("scenes/" + name + ".json") + ": no such scene";
    Log::error(msg);
    if (onLoadError) onLoadError(msg);
    return false;
  }
  // A held load that this request replaces never comes in: it ends as failed, so whatever
  // waits on it (the loading screen) goes on.
  dropPendingOp();
  pending_ = full;
  // A scene already prepared belongs to the replaced request; left here, applyPending() would
  // install it in place of the new one.
  prepared_.reset();
  return true;
}

void Engine::dropPendingOp() {
  if (!pendingOp_) return;
  pendingOp_->failed = true;
  pendingOp_->isDone = true;
  pendingOp_.reset();
}

std::shared_ptr<AsyncOperation> Engine::requestSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!requestScene(name)) {
    op->failed = true;
    op->isDone = true;
    return op;
  }
  // Stored only now because requestScene() ends whatever operation is pending, which would include
  // this one.
  pendingOp_ = op;
  return op;
}

void Engine::cancelPendingScene() {
  pending_.clear();
  prepared_.reset();
  dropPendingOp();
}

void Engine::install(std::unique_ptr<Scene> s) {
  // The old scene goes first, so its onDestroy() cannot undo what the new scene's awake() sets.
  scene_.reset();
  scene_ = std::move(s);
  // Set before the roots wake, so that awake() already finds the new scene as the current one.
  Scene::setCurrent(scene_.get());
  sceneStartFrame_ = Time::frameCount();
  Log::line("SCENE " + scene_->name());
  std::vector<Transform*> roots = scene_->roots();
  for (Transform* r : roots) scene_->wake(r->gameObject());
  for (auto& f : onSceneStarted) f(scene_->name());
}

void Engine::loadNow(const std::string& name) {
  install(SceneLoader::load(name, false));
}

// Unlike install(), wakes nothing and tells no listener.
void Engine::setScene(std::unique_ptr<Scene> s) {
  scene_.reset();
  scene_ = std::move(s);
  Scene::setCurrent(scene_.get());
  sceneStartFrame_ = Time::frameCount();
}

void Engine::applyPending() {
  if (pending_.empty()) return;
  // A held scene is kept from an earlier frame, so it is loaded once however long it waits.
  if (!prepared_) {
    try {
      prepared_ = SceneLoader::load(pending_, false);
    } catch (const LoadError& e) {
      Log::error(e.what());
      // Cleared before onLoadError runs, so the handler can request another scene without losing
      // it.
      pending_.clear();
      dropPendingOp();
      if (onLoadError) onLoadError(e.what());
      return;
    }
  }
  if (pendingOp_) {
    pendingOp_->progress = 0.9f;
    if (!pendingOp_->allowSceneActivation) return;
  }
  // Both are emptied before install(), since an awake() there may request the next scene; clearing
  // afterwards would wipe that request.
  pending_.clear();
  auto op = std::move(pendingOp_);
  install(std::move(prepared_));
  if (op) {
    op->progress = 1;
    op->isDone = true;
  }
}

void Engine::runFrame() {
  runHooks(Phase::Input);
  applyPending();
  runHooks(Phase::AfterSwitch);
  if (Scene* s = scene_.get()) {
    runHooks(Phase::Physics);
    s->updateAll();
    s->runTasks();
    s->flushDestroyed();
    runHooks(Phase::Render);
    s->runEndOfFrame();
  } else {
    runHooks(Phase::Render);
  }
  // Last, so that the whole frame sees the same frame count.
  Time::advanceFrame();
}

void Engine::reset() {
  scene_.reset();
  Scene::setCurrent(nullptr);
  clearHooks();
  pending_.clear();
  pendingOp_.reset();
  prepared_.reset();
  onSceneStarted.clear();
  onLoadError = nullptr;
  quitRequested_ = false;
  exitStatus_ = 0;
}

void SceneManager::loadScene(int buildIndex) {
  auto& list = SceneLoader::buildList();
  // A position outside the build list is logged and leaves the running scene and any pending
  // switch alone.
  if (buildIndex < 0 || size_t(buildIndex) >= list.size()) {
    Log::error(fw::format("no scene at build position {0}", buildIndex));
    return;
  }
  Engine::instance().requestScene(list[size_t(buildIndex)]);
}

std::string SceneManager::activeSceneName() {
  Scene* s = Engine::instance().scene();
  return s ? s->name() : std::string();
}

bool SceneManager::exists(const std::string& name) { return !SceneLoader::resolve(name).empty(); }

}  // namespace fw
