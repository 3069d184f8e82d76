#pragma once
// Goo: a sticky blob with an animated face. It glues itself to the hero part that touches it
// with a breakable joint; while any blob holds the hero, the hero hangs limp. A glued blob glows.
#include <string>

#include "platform/math/vec.h"
#include "platform/scene/type_info.h"

namespace fw {
class FixedJoint;
class SkeletonAnimation;
}

namespace fallwise {

class PlayerDoll;
class PlayerEvents;

class Goo : public fw::Component {
  FW_COMPONENT(Goo)
 public:
  // Settings.
  fw::Ref<fw::GameObject> face;
  float breakForce = 100;

  // State.
  fw::Ref<PlayerDoll> doll;
  fw::Ref<PlayerEvents> pEvents;
  bool glued = false;
  fw::Ref<fw::FixedJoint> jointToBall;
  int _id = 0;
  fw::Ref<fw::GameObject> lightComp;
  fw::Ref<fw::SkeletonAnimation> anim;  // the face's

  int id() const { return _id; }
  bool connected() const { return glued; }
  bool lightIsOn() const { return bool(lightComp); }
  // The face animation now playing ("idle", "use"), as asked for.
  const std::string& faceAnimation() const { return faceAnim_; }

  void breakGlue();
  // Creates the glow in this colour unless there is one.
  void activateLight(fw::Color colour);
  // The glued glow, green (0, 250, 0). A light's alpha scales its strength here, so it is full.
  static constexpr fw::Color glueGlow() { return {0, 250 / 255.0f, 0, 1}; }
  void deactivateLight();
  // Glues to the hero part `part` (a body part of the hero), as a touch does.
  void glueTo(fw::GameObject* part);

  void awake() override;
  void update() override;
  void onDestroy() override;
  void onCollisionEnter(const fw::Collision& c) override;
  void onJointBreak(float breakForce) override;

 private:
  void playFace(const std::string& name, bool loop);
  std::string faceAnim_;
};

// Keeps a blob's glow in step with its glue (boss 1 adds one to every blob it spawns).
class GooActivator : public fw::Component {
  FW_COMPONENT(GooActivator)
 public:
  fw::Ref<Goo> parent;
  void awake() override;
  void update() override;
};

// Marks a blob's face.
class GooFace : public fw::Component {
  FW_COMPONENT(GooFace)
};

}  // namespace fallwise
