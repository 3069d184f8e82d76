#pragma once
// The ragdoll hero: classifies the torso's posture against the up side, spins the torso back
// upright (helped by the hand motors), holds its pose with joint motors, goes limp on hard hits
// and while goo holds it, and mirrors itself when it lies still on its back.
//
// The root object carries PlayerDoll, PlayerEvents and a small trigger body; the body parts are
// its children. The root follows the torso without moving any part, so the root's position is
// the hero's position, and moving the root from code carries every part with it.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hero/spark_spawner.h"
#include "platform/math/vec.h"
#include "platform/scene/type_info.h"

namespace fw {
class Rigidbody;
class HingeJoint;
struct Collision;
}  // namespace fw

namespace fallwise {

class PlayerEvents;
class LegGroundDetector;
class BodyPartCollider;

class PlayerDoll : public fw::Component {
  FW_COMPONENT(PlayerDoll)
 public:
  enum class Emotion : int { Happy = 0, Afraid = 1, Angry = 2, Disorient = 3 };
  enum class StayState : int { Stay = 0, LeanForward = 1, OnBelly = 2, LeanBack = 3, OnBack = 4, OnHead = 5 };
  using SparkGenCaller = fallwise::SparkGenCaller;

  // Seconds an object that stopped touching the hero is still remembered.
  static constexpr float touchForgotTime = 1.0f;

  // Settings (hero templates).
  bool lightOn = false;
  float canFlipOnSpeed = 0;
  std::vector<fw::Ref<fw::GameObject>> bodyParts;
  std::vector<fw::Ref<fw::GameObject>> hands;  // left, right
  std::vector<fw::Ref<fw::GameObject>> legs;
  std::vector<fw::Ref<fw::GameObject>> disorientedParts;
  float bodyMass = 3;
  fw::Ref<fw::GameObject> body;  // the torso
  fw::Ref<fw::GameObject> helmet;
  std::string persName;
  fw::Ref<fw::GameObject> happyFace, angryFace, afraidFace, disorientFace;
  float rotHandForce = 200;
  float rotForce = 200;
  float maxRotForce = 700;
  float forwardRotationCompensator = 10;

  // Run-time state.
  fw::Ref<PlayerEvents> eventManager;
  std::vector<fw::Ref<fw::HingeJoint>> joints;
  std::vector<float> angles;  // rest angle per entry of joints
  std::vector<fw::Ref<fw::HingeJoint>> handJoints;
  int handRotState = 0;  // 1 forward, -1 backward, 0 off
  std::vector<fw::Ref<LegGroundDetector>> legDetectors;
  fw::Ref<fw::Rigidbody> bodyRigid;
  fw::Vec2 compensatorVector{};
  std::vector<fw::Ref<fw::GameObject>> emotionMap;
  float regenerationPause = 0;
  bool disoriented = false;
  bool flipped = false;
  fw::Ref<fw::GameObject> light;

  // Touch memory, keyed by instance id.
  struct Touch {
    fw::Ref<fw::GameObject> obj;
    std::vector<const BodyPartCollider*> sources;
  };
  std::map<int, Touch> objectInTouch;
  std::map<int, float> objectWasInTouch;  // seconds left before forgotten
  bool inTouch(const fw::GameObject* go) const;
  bool wasInTouch(const fw::GameObject* go) const;

  // True while the hero exists, for its root and every listed body part.
  bool isComponent(const fw::GameObject* go) const;
  // The same test on the level's live hero (false when there is none).
  static bool isHero(const fw::GameObject* go);
  fw::Rigidbody* getMainRigidbody() const;

  void setLight(bool mode);
  void setEmotion(Emotion e);
  Emotion emotion() const { return emotion_; }
  void collideEnter(fw::GameObject* obj, const BodyPartCollider* source, fw::Vec2 velocity);
  void collideExit(fw::GameObject* obj, const BodyPartCollider* source);
  void stopPhysics();
  void disorient();
  void flip();
  void relaxMuscless();
  void recalculateJointsParams();

  // Posture of the torso against the up side of the current gravity.
  StayState stayState(float& angleD) const;
  // The same from a torso angle (degrees), a gravity vector and the mirror flag.
  static StayState classify(float torsoDegrees, fw::Vec2 gravity, bool flipped, float& angleD);

  // Torso spin commands and hand motors.
  void rotateForward(float g);
  void rotateBackward(float g);
  void handsForward();
  void handsBackward();
  void handsStop();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void setUp();
  void followTorso();
  void applyMuscles();

  // Which children of the root hold a body (they stay where physics put them when the root
  // follows the torso), found again only when the tree or its components change.
  struct KeepCache {
    std::vector<fw::Transform*> children;
    std::vector<fw::Ref<fw::Rigidbody>> bodies;  // the body found under each child, or none
    std::vector<bool> keep;
    uint64_t hierarchy = 0, components = 0;
  };
  const std::vector<bool>& keptChildren();
  KeepCache keep_;
  std::vector<bool> handJoint_;  // per entry of joints: also one of handJoints

  Emotion emotion_ = Emotion::Afraid;
  std::shared_ptr<std::set<int>> ownParts_;
  bool setUpDone_ = false;
};

}  // namespace fallwise

FW_ENUM(fallwise::PlayerDoll::Emotion, Happy, Afraid, Angry, Disorient)
FW_ENUM(fallwise::PlayerDoll::StayState, Stay, LeanForward, OnBelly, LeanBack, OnBack, OnHead)
