#pragma once
// A marker where a boss's pick-ups appear. It decides nothing itself: once the level has a boss,
// it hands itself over with the named message "ConnectSpawn" (the spawner as the argument), and
// the boss asks it for objects (spawn) and says how to prepare each one (initFun).
#include <functional>

#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class BossObjSpawn : public fw::Component {
  FW_COMPONENT(BossObjSpawn)
 public:
  using InitObjFun = std::function<void(fw::GameObject*)>;

  // Settings.
  fw::Prefab obj;

  // Set by the boss; none until it answers.
  InitObjFun initFun;

  // Clones obj at the spawner's place with no rotation, then hands it to initFun. Answers the
  // clone (none without a template).
  fw::GameObject* spawn();
  // True once the message has gone to the boss (it goes once).
  bool connected() const { return connected_; }

  void awake() override;

 private:
  fw::Task init();
  bool connected_ = false;
};

}  // namespace fallwise
