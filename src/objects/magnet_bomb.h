#pragma once
// Magnet bomb: a loose body pulled toward the hero all the time, lethal to touch. Only the bomb
// feels the pull; gravity turns move it like anything else.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class Rigidbody;
}

namespace fallwise {

class PlayerDoll;

class MagnetBomb : public fw::Component {
  FW_COMPONENT(MagnetBomb)
 public:
  enum class AttractLaw : int { Linear = 0, LikeGForce = 1 };

  // Settings.
  float magnitForce = 0;
  AttractLaw attractLaw = AttractLaw::LikeGForce;
  fw::Ref<fw::GameObject> lightObj;
  float lightZ = -0.25f;

  // State.
  fw::Ref<fw::GameObject> player;  // the hero's root
  fw::Ref<fw::Rigidbody> ballRigid;
  fw::Ref<fw::Rigidbody> selfRigid;
  fw::Ref<PlayerDoll> doll;

  // The force that pulls a bomb of mass bombMass at `offset` (hero minus bomb) toward a hero
  // whose torso weighs heroMass. Zero at zero distance, whatever the law.
  static fw::Vec2 pull(AttractLaw law, float k, fw::Vec3 offset, float heroMass, float bombMass);

  // false takes the light away for good; true changes nothing (the light is made in the scene).
  void setLight(bool on);

  void awake() override;
  void update() override;
  void onDestroy() override;
  void onCollisionEnter(const fw::Collision& c) override;

 private:
};

}  // namespace fallwise

FW_ENUM(fallwise::MagnetBomb::AttractLaw, Linear, LikeGForce)
