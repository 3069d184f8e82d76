#include "ui/level_call.h"

#include "core/level_manager.h"
#include "platform/log/log.h"

namespace fallwise {

void LevelCall::invoke() {
  if (!LevelManager::instance || call.empty()) return;
  if (LevelManager::instance->gameObject().sendMessage(call) == 0) fw::Log::line("NO LEVEL CALL " + call);
}

FW_REGISTER(LevelCall, fw::Component) {
  t.field("call", &LevelCall::call);
  t.message("invoke", &LevelCall::invoke);
}

}  // namespace fallwise
