#pragma once
// The first boss: a face that does not move and fires glowing bullets from its four muzzles on a
// fixed schedule, faster with every life it loses. The hero's body cannot hurt it (a touch only
// knocks him away); a goo blob glued to him can: the blob, or the hero carrying it, touching the
// face costs a life. Each hit shows the level's data disk and spawns the next blob; the third
// beats it: no more bullets, its collider gone, and the level's pointer arrow shown.
//
// Muzzles: a muzzle's world position is where its bullets start and its local up axis is their
// way. A muzzle's first child, when it has one, is its warning light, lit for warnTime seconds
// before the muzzle fires.
#include <map>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class SkeletonAnimation;
class Rigidbody;
}  // namespace fw

namespace fallwise {

class BossObjSpawn;
class Goo;
class PlayerDoll;

class Boss1 : public fw::Component {
  FW_COMPONENT(Boss1)
 public:
  // One step of the schedule: the pause since the previous volley, then the muzzles that fire.
  struct ShootMap {
    float timeBefore = 0;
    std::vector<int> guns;
  };
  // Row r serves while the boss has (rows - r) lives: row 0 at full lives.
  static const std::vector<std::vector<ShootMap>>& seqs();
  static constexpr float kKnockForce = 5000;  // the push that throws the hero off the face
  static constexpr float kShake = 0.3f;
  static constexpr float kBangGuard = 0.1f;   // seconds a hit blocks the next one
  static constexpr float kBangLife = 1;       // seconds the explosion stays
  static constexpr float kBulletLife = 2;     // seconds a bullet survives bounces

  // Settings (level scene).
  std::vector<fw::Ref<fw::GameObject>> guns;
  fw::Ref<fw::GameObject> face;
  std::vector<std::string> liveAnimNames;  // by lives, 0 (beaten) to 3
  fw::Prefab bullet;
  float bulletSpeed = 4;
  fw::Prefab bangTemplate;
  fw::Ref<fw::GameObject> saverDisk;
  fw::Ref<fw::GameObject> arrow;
  float warnTime = 0;  // seconds a muzzle's warning light shows before it fires; 0: none

  // State.
  float lastShootTime = 0;
  int shootMapIndex = 0;
  fw::Ref<PlayerDoll> doll;
  fw::Ref<BossObjSpawn> gooSpawner;
  fw::Ref<fw::SkeletonAnimation> faceAnim;
  std::map<int, fw::Ref<fw::GameObject>> bulletCont;  // live bullets by their object's id
  bool canBang = true;
  int _lives = 3;  // read through lives()

  int lives() const { return _lives; }
  bool beaten() const { return beaten_; }
  // Lives as a restored checkpoint had them (clamped to 0..rows); the face follows, and 0 beats
  // the boss at once.
  void setLives(int l);
  // Where the schedule stands: the next step of the current row, and how long ago the last volley
  // was. A restore puts both back, so the next volley keeps its place in the rhythm.
  int scheduleStep() const { return shootMapIndex; }
  float sinceLastVolley() const;
  void restoreSchedule(int step, float sinceLast = 0);

  void damage();
  void bangGoo(Goo* goo);
  void shoot(fw::GameObject* source);
  void ConnectSpawn(BossObjSpawn* sp);
  // A bullet leaves the map when it goes.
  void forgetBullet(int id) { bulletCont.erase(id); }

  void awake() override;
  void update() override;
  void onCollisionEnter(const fw::Collision& c) override;

 private:
  const std::vector<ShootMap>& row() const;
  bool gameEnded() const;
  void showFace();
  void knockHero();
  void lightWarnings(const ShootMap* next);
  void beat();
  fw::Task restoreBanger();

  bool beaten_ = false;
};

// A glowing bullet: keeps its speed through bounces, pulses its face, and fails the level when it
// touches the hero. After its life time its next contact ends it.
class Boss1Bullet : public fw::Component {
  FW_COMPONENT(Boss1Bullet)
 public:
  static constexpr float kGlow = 8;
  static constexpr float kGlowRange = 3;
  static constexpr float kGlowDepth = -2;

  // Settings (bullet template).
  float scaleSpeed = 1;
  float maxDSize = 0.1f;
  fw::Vec3 vecWhenLeft{0, 1, 0};
  fw::Vec3 vecWhenRight{0, -1, 0};
  fw::Vec3 zVector{0, 0, 1};

  // State.
  fw::Ref<PlayerDoll> player;
  float speed = 0;
  fw::Ref<fw::Rigidbody> rigid;
  float born = 0;
  float lifeTime = 0;
  fw::Ref<fw::GameObject> lightObject;
  fw::Ref<fw::GameObject> face;
  float faceScaleWay = 1;
  float faceScale = 1;
  float faceMidScale = 1;

  // Called by the boss right after cloning: enters the boss's bullet map, sets off at velocity.
  void init(Boss1* boss, fw::Vec3 velocity, PlayerDoll* ballObj, float time = 0);
  float age() const;

  void awake() override;
  void update() override;
  void onCollisionEnter(const fw::Collision& c) override;
  void onDestroy() override;

 private:
  fw::Ref<Boss1> cont_;
};

}  // namespace fallwise
