#pragma once
// The laser eye: a floating body held on a spring at a target point, ringed by cannons that orbit
// it and fire beams straight outward; a beam ends on the first solid collider and fails the level
// when that collider is the hero's. Three lives.
//
// - The hero entering a lit control panel (or a bullet hitting the body) disorients it for 5 s:
//   it stops, the lasers go off and the body no longer rights itself; the panel goes dark and
//   lights again only if the 5 s end without a hit.
// - A bomb (an object tagged "deadTrigger") touching the body costs a life, disoriented or not,
//   unless it is in its one-second recovery after the previous hit (then the bomb stays). After a
//   hit that leaves it alive: the data disk shows, it bleeds sparks for a second, the orbit speeds
//   up (lazerSpeed[0], [1], [2] at 3, 2, 1 lives), and at 1 life it hops between stay points.
// - The last hit: three explosions, face and health bar gone, cannons and debris fall loose, and
//   1 + 3 x 0.03 + 0.1 + 5 s later the level is won.
//
// Boss2 adds Boss2::Face to `body`, Boss2::Cannon to each cannon and Boss2::Control to each panel.
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class Rigidbody;
class Collider;
class SkeletonAnimation;
class PolygonCollider;
}  // namespace fw

namespace fallwise {

class PlayerDoll;
class PhysicsController;

class Boss2 : public fw::Component {
  FW_COMPONENT(Boss2)
 public:
  class Face;
  class Cannon;
  class Control;

  static constexpr float kDisorientTime = 5;
  static constexpr float kRecoverTime = 1;
  static constexpr float kHopTime = 3.5f;

  // Settings.
  fw::Prefab bangTemplate;
  std::vector<fw::Ref<fw::GameObject>> controls;
  fw::Ref<fw::GameObject> body;
  std::vector<fw::Ref<fw::GameObject>> cannons;
  float cannonRad = 1.5f;
  float moveForce = 60;
  fw::Prefab lazerTemplate;
  fw::Prefab lazerEndTemplate;
  fw::Prefab particleTemplate;
  fw::Ref<fw::GameObject> trajectory;  // its children mark the stay points; destroyed at set-up
  fw::Ref<fw::SkeletonAnimation> faceAnim;
  fw::Ref<fw::SkeletonAnimation> lifeBar;
  std::vector<fw::Prefab> deadParts;
  std::vector<float> lazerSpeed{30, 45, 60};  // degrees per second at 3, 2 and 1 lives
  fw::Ref<fw::GameObject> saverDisk;

  // State.
  fw::Ref<Control> lastUsedPanel;
  std::vector<fw::Ref<Cannon>> cannonsBeh;
  fw::Vec3 srcPos{};
  bool activated = true;
  bool lazerOn = true;
  bool immortal = false;
  fw::Ref<fw::Rigidbody> rigid;
  std::vector<fw::Vec3> stayPoints;
  int _lives = 3;
  fw::TaskHandle colorer, activator, bleeder;
  std::vector<std::string> barAnims{"death", "low_hp", "halph_hp", "full_hp"};
  std::vector<fw::Ref<fw::GameObject>> sparks;

  int lives() const { return _lives; }
  // Restores a checkpoint's lives: lasers on, the orbit speed and the hopping of that count.
  void setLives(int l);
  // Whether each panel of `controls`, in order, is lit (a panel not yet set up counts as lit).
  std::vector<bool> panelStates() const;
  // Darkens the panels whose entry is false, now or as soon as their controls exist.
  void restorePanels(const std::vector<bool>& lit);

  void bombTouch();
  void disorient();
  void playerTouch() {}
  void stopBleed();

  // Orbit speed for a lives count (the entries of lazerSpeed; the last one below 1 life).
  float speedFor(int lives) const;

  void awake() override;
  void update() override;

 private:
  fw::Task changePosRoutine();
  fw::Task colorerRoutine();
  fw::Task restoreAfterBoom();
  fw::Task winRoutine();
  fw::Task bleed();
  fw::Task activateAgain();
  void setUpPanels(PlayerDoll* doll);
  void showBar();
  void setCannonSpeeds(float speed);

  std::vector<bool> pendingDark_;
  bool hopping_ = false;
};

// On the boss's body: keeps it upright while the boss is active; bombs, hero and bullets.
class Boss2::Face : public fw::Component {
  FW_COMPONENT(Face)
 public:
  static constexpr float kRightingTorque = 150;  // per degree off upright, per second

  fw::Ref<Boss2> parent;
  fw::Ref<PlayerDoll> doll;
  fw::Ref<fw::Rigidbody> rigid;

  void awake() override;
  void update() override;
  void onCollisionEnter(const fw::Collision& c) override;
};

// On each cannon: orbits the body and fires its beam outward while the boss's lasers are on.
class Boss2::Cannon : public fw::Component {
  FW_COMPONENT(Cannon)
 public:
  static constexpr float kNoHitLength = 40;  // a beam that hits nothing (an open level)

  fw::Ref<Boss2> boss;
  fw::Ref<fw::GameObject> parent;  // the orbit centre
  float radius = 1;
  float curAng = 0;
  float speed = 0;
  fw::Ref<fw::GameObject> lazer;
  fw::Ref<PlayerDoll> player;
  fw::Ref<fw::GameObject> particSrc;
  bool free = false;
  fw::Ref<PhysicsController> phys;

  void putOn(fw::GameObject* par, float rad, float ang, float sp, fw::GameObject* psrc);
  void makeBody();
  // Where the beam ends this frame (valid while it shows).
  fw::Vec2 beamEnd() const { return end_; }
  bool beamShown() const;

  void update() override;

 private:
  void show(bool beam, bool end);
  fw::Vec2 end_{};
};

// On each control panel: the hero entering it while the lasers are on disorients the boss.
class Boss2::Control : public fw::Component {
  FW_COMPONENT(Control)
 public:
  fw::Ref<PlayerDoll> doll;
  fw::Ref<Boss2> parent;
  fw::Ref<fw::GameObject> light;
  bool active = true;

  bool isActive() const { return active; }
  void activate();
  void deactivate();

  void awake() override;
  void onTriggerEnter(fw::Collider& other) override;

 private:
  void paint(bool lit);
};

}  // namespace fallwise
