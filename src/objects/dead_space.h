#pragma once
// Lethal objects: the dead space around the playfield (kills the hero, removes anything else),
// the switchable damage zone, and the solid touch-fail object.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

namespace fallwise {

class LevelManager;

class DeadSpace : public fw::Component {
  FW_COMPONENT(DeadSpace)
 public:
  fw::Ref<LevelManager> manager;

  void awake() override;
  void onTriggerEnter(fw::Collider& other) override;
};

class DamageZone : public fw::Component {
  FW_COMPONENT(DamageZone)
 public:
  bool destroyNonPlayerObj = false;  // also swallow loose gravity-following objects
  bool active = true;

  // Reached by name (floor buttons); switching off deactivates the zone's object.
  void setZoneActive();
  void setZoneInactive();

  void onTriggerEnter(fw::Collider& other) override;
};

class TouchFailObject : public fw::Component {
  FW_COMPONENT(TouchFailObject)
 public:
  void onCollisionEnter(const fw::Collision& c) override;
};

}  // namespace fallwise
