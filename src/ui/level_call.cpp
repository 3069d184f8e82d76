/*
 * Passes a button press on to the level manager's object, and does nothing when there is no
 * manager or the message name is empty.
 */
#include "ui/level_call.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "platform/log/log.h"

namespace fallwise {

void LevelCall::invoke() {
  LevelManager* lm = LevelSession::of(scene()).manager();
  if (!lm || call.empty()) return;
  if (lm->gameObject().sendMessage(call) == 0) fw::Log::line("NO LEVEL CALL " + call);
}

FW_REGISTER(LevelCall, fw::Component) {
  t.field("call", &LevelCall::call);
  t.message("invoke", &LevelCall::invoke);
}

}  // namespace fallwise
