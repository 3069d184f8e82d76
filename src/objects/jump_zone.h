#pragma once
// Jump zone: a solid bouncy pad. Whatever hits it is pushed away from its centre; the hero gets
// a much stronger kick, aimed from the pad through the torso, at most once per frame. The pad's
// face swells at each kick and settles back.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fallwise {

class PlayerDoll;

class JumpZone : public fw::Component {
  FW_COMPONENT(JumpZone)
 public:
  static constexpr float kHeroKickFactor = 5;
  static constexpr float kSwellSize = 1.2f;
  static constexpr float kSwellReturnPerSecond = 1.6f;

  // Settings.
  float jumpForce = 100;

  // State.
  fw::Ref<PlayerDoll> player;
  fw::Ref<fw::GameObject> face;  // the first child
  bool frameChanged = true;      // the hero may still be kicked in this frame
  fw::TaskHandle returner;       // the running swell

  bool swelling() const { return returner.running(); }

  void awake() override;
  void update() override;
  void onCollisionEnter(const fw::Collision& c) override;

 private:
  fw::Task swell();
  void setFaceSize(float s);
};

}  // namespace fallwise
