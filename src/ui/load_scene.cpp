#include "ui/load_scene.h"

#include "core/game_state.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "ui/translator.h"
#include "ui/ui_seam.h"

namespace fallwise {

namespace {
constexpr float kReferenceAspect = 1.7777778f;
constexpr float kFrozenAt = 0.999f;
}  // namespace

void LoadScene::load(const std::string& sceneName, bool withUi) {
  SceneTransition& t = gameState().loading;
  // The frame being drawn now is the one left behind: keep its pixels as they are drawn.
  t.lastFrame.reset();
  ui::captureThisFrame([](std::shared_ptr<const fw::Image> picture) { gameState().loading.lastFrame = std::move(picture); },
                       withUi);
  t.sceneToLoad = sceneName;
  fw::SceneManager::loadScene("LoadScene");
}

void LoadScene::awake() {
  localSettings().levelSave.reset();
  fw::Time::setTimeScale(1);
  ui::setText(text.get(), translator().getKey("loading"));
  // A frame left unanswered (none was drawn) must not catch this screen instead.
  ui::cancelCapture();
  // The picture lives as long as this screen shows it.
  ui::showPicture(CanvImg.get(), std::move(gameState().loading.lastFrame));
  startTask(waitAndLoad());
  if (CanvImg) {
    fw::Vec3 s = CanvImg->transform().localScale();
    float aspect = fw::Screen::height() > 0 ? float(fw::Screen::width()) / float(fw::Screen::height()) : kReferenceAspect;
    s.x = aspect / kReferenceAspect;
    CanvImg->transform().setLocalScale(s);
  }
  for (fw::GameObject* go : {disk.get(), logo.get()})
    if (go)
      if (auto* tg = go->getComponent<TransitionGetter>()) tg->loader = this;
  ui::playAnimation(disk.get(), "disk");
}

fw::Task LoadScene::waitAndLoad() {
  std::string target = gameState().loading.sceneToLoad;
  // A level the catalogue names but the game does not have yet: the player has reached the end
  // of what there is, which the coming-soon screen says.
  const std::string folder = LevelCatalogue::LEVELS_FOLDER;
  if (target.compare(0, folder.size(), folder) == 0 && !fw::SceneManager::exists(target)) {
    fw::Log::line("LEVEL NOT BUILT " + target);
    target = LevelCatalogue::COMING_SOON;
  }
  // A target that cannot load would leave the player on this screen for good.
  std::shared_ptr<fw::AsyncOperation> op;
  if (!target.empty() && fw::SceneManager::exists(target)) {
    // Loaded at once and held while this screen waits, so its pictures are readied meanwhile
    // and its first frame costs what any frame costs.
    op = fw::SceneManager::loadSceneAsync(target);
    op->allowSceneActivation = false;
  }
  while (!(diskMoved && logoMoved)) co_await fw::nextFrame();
  co_await fw::wait(1.0);
  if (op) {
    op->allowSceneActivation = true;
    // Once the target is in, this screen is gone; a broken file fails the operation instead
    // (the loader has logged what is wrong with it).
    while (!op->isDone) co_await fw::nextFrame();
    if (!op->failed) co_return;
  }
  fw::Log::line("LOAD FAILED " + target);
  // Say so on screen before going back, so the player is not just dropped at the menu.
  ui::setText(text.get(), translator().getKey("level_not_ready"));
  co_await fw::wait(2.5);
  fw::SceneManager::loadSceneAsync("LevelMenu");
}

void TransitionGetter::diskMoved() {
  if (loader) loader->diskMoved = true;
  ui::freezeAnimation(&gameObject(), kFrozenAt);
}

void TransitionGetter::logoMoved() {
  if (loader) loader->logoMoved = true;
  ui::freezeAnimation(&gameObject(), kFrozenAt);
}

FW_REGISTER(LoadScene, fw::Component) {
  t.field("CanvImg", &LoadScene::CanvImg);
  t.field("text", &LoadScene::text);
  t.field("logo", &LoadScene::logo);
  t.field("disk", &LoadScene::disk);
  t.field("diskMoved", &LoadScene::diskMoved);
  t.field("logoMoved", &LoadScene::logoMoved);
}

FW_REGISTER(TransitionGetter, fw::Component) {
  t.field("loader", &TransitionGetter::loader);
  t.message("diskMoved", &TransitionGetter::diskMoved);
  t.message("logoMoved", &TransitionGetter::logoMoved);
}

}  // namespace fallwise
