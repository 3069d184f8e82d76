#include "ui/start_stop_anim.h"

#include "core/level_manager.h"
#include "ui/ui_seam.h"

namespace fallwise {

void StartStopAnim::awake() { startTask(registerWhenReady()); }

fw::Task StartStopAnim::registerWhenReady() {
  while (!LevelManager::instance) co_await fw::nextFrame();
  LevelManager::instance->startStop.push_back(fw::Ref<StartStopAnim>(this));
}

void StartStopAnim::stop() {
  if (!isAlive()) return;
  ui::freezeSkeleton(&gameObject());
}

FW_REGISTER(StartStopAnim, fw::Component) { t.message("stop", &StartStopAnim::stop); }

}  // namespace fallwise
