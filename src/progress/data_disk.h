#pragma once
// A checkpoint pickup: a trigger the hero collects by touching it. The level manager asks the
// level's saver to record the level's state; the disk then disappears, saver or not.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class PlayerDoll;

class DataDisk : public fw::Component {
  FW_COMPONENT(DataDisk)
 public:
  fw::Ref<PlayerDoll> doll;  // the hero, once the level has one

  void awake() override;
  void onTriggerEnter(fw::Collider& other) override;
};

}  // namespace fallwise
