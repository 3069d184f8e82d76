#pragma once
// Saws. A spinning saw (Saw) keeps its disc turning at a fixed speed; any solid contact between
// the disc and a part of the hero fails the level. A shuttling saw (SawOld) drives a spinning
// blade to and fro along a straight rail between two end markers; its spinning (which is also
// what makes it hurt) and its travelling are switched separately by named messages, from floor
// buttons for instance. SawBlade only marks the disc of a spinning saw.
//
// The shuttling saw's rail is a slider joint on `hook`, a body of its own that the blade is
// hinged to (a slider would stop the blade from turning); the blade is the body that is driven
// and that hurts. Switched off, the blade is left to the physics engine from that moment on.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace fw {
class Rigidbody;
class SliderJoint;
}  // namespace fw

namespace fallwise {

class PlayerDoll;
class SawOld;

class Saw : public fw::Component {
  FW_COMPONENT(Saw)
 public:
  // Added to the disc: ends the level when a hero part touches it.
  class CollReceiver : public fw::Component {
    FW_COMPONENT(CollReceiver)
   public:
    fw::Ref<PlayerDoll> doll;  // the hero, once it exists
    // On a shuttling saw's blade: the contacts go to that saw, which hurts only while spinning.
    fw::Ref<SawOld> sawOld;
    void onCollisionEnter(const fw::Collision& c) override;
  };

  // Settings.
  fw::Ref<fw::GameObject> phys;  // the disc: a rigid body and a collider
  float angleSpeed = 0;          // degrees per second

  // State.
  fw::Ref<fw::Rigidbody> physBody;

  void awake() override;
  void update() override;
};

class SawBlade : public fw::Component {
  FW_COMPONENT(SawBlade)
 public:
  fw::Ref<Saw> saw;
};

class SawOld : public fw::Component {
  FW_COMPONENT(SawOld)
 public:
  // Settings.
  fw::Ref<fw::GameObject> blade;  // a rigid body and a collider
  fw::Ref<fw::GameObject> hook;   // takes the rail's slider joint
  fw::Ref<fw::GameObject> aPoint, bPoint;  // the rail's ends; aPoint has a rigid body
  float speed = 0;          // along the rail, units per second
  float rotationSpeed = 0;  // degrees per second
  bool active = true;       // spins and hurts
  bool moving = true;       // travels

  // State.
  fw::Vec2 moveVec{};
  fw::Ref<fw::SliderJoint> newJoint;
  fw::Ref<fw::Rigidbody> rigid;
  fw::Ref<fw::GameObject> player;

  // Reached by name (button messages).
  // The hum stops with the spin.
  void activateRotation();
  void deactivateRotation();
  void activateMoving() { moving = true; }
  void deactivateMoving() { moving = false; }

  // A solid contact of the blade: fails the level when it is a hero part and the blade spins.
  void bladeCollide(const fw::Collision& contact);

  // The rail's length: the slider's upper limit.
  float railLength() const;

  void awake() override;
  void update() override;
};

}  // namespace fallwise
