#pragma once
// Paired portals. The hero entering one jumps, whole, to its pair, keeping its speed and spin,
// and leaves any goo stuck to it behind. The arrival portal stays disarmed until the hero is out
// of it and clear of it, so it does not send the hero straight back. Each portal's ring spins.
#include "platform/math/vec.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class PlayerDoll;

class PortalObject : public fw::Component {
  FW_COMPONENT(PortalObject)
 public:
  // A disarmed portal arms again once no part of the hero is inside it and the hero's root is this
  // far from its centre (world units).
  static constexpr float REARM_DISTANCE = 2.5f;

  // Settings.
  float rotationSpeed = 0;  // ring spin, degrees per rendered frame
  fw::Color ringColor = fw::Color::white();
  fw::Ref<PortalObject> pairedPortal;
  fw::Ref<fw::GameObject> ring;
  fw::Ref<fw::GameObject> distortion;  // a child with a lens of its own; not driven from here

  // State.
  fw::Ref<fw::GameObject> player;
  fw::Ref<PlayerDoll> doll;
  bool ballIn = false;  // disarmed: the hero has just arrived through it
  fw::Vec3 rotor{0, 0, 1};
  int heroInside = 0;   // hero colliders overlapping now

  void changeColor(fw::Color c);
  void used() { disarm(); }

  void awake() override;
  void update() override;
  void onTriggerEnter(fw::Collider& other) override;
  void onTriggerExit(fw::Collider& other) override;

 private:
  void disarm();
  bool isHero(const fw::GameObject* obj) const;
  uint64_t disarmedFrame_ = 0;
  uint64_t sentFrame_ = ~uint64_t(0);
};

}  // namespace fallwise
