#pragma once
// A pulsing gravity well. In a fixed cycle it wakes, pulls every registered body toward its
// centre with a growing strength while its lens swells and the camera trembles, holds, turns the
// pull around into a kick, fades and rests. Bodies that reach its inner zone while it pulls are
// pinned on that zone's rim. The lens is any renderer on `distortionObj` whose material takes
// "_DistortionStrength" (a fw::Distortion in the shipped template).
#include <cstdint>
#include <functional>
#include <map>

#include "platform/math/vec.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"

namespace fw {
class Renderer;
class Rigidbody;
}  // namespace fw

namespace fallwise {

class LevelManager;
class PhysicsController;

// The inner zone: a trigger area that knows which objects (the owners of the bodies of the
// colliders) overlap it now.
class PulsarTarget : public fw::Component {
  FW_COMPONENT(PulsarTarget)
 public:
  // Objects now overlapping, by instance id, with how many of their colliders do.
  std::map<int, std::pair<fw::Ref<fw::GameObject>, int>> objectIn;
  std::function<void(fw::GameObject*)> inCallback;  // runs for each object that starts to overlap

  bool isObjectIn(const fw::GameObject* obj) const;

  void onTriggerEnter(fw::Collider& other) override;
  void onTriggerExit(fw::Collider& other) override;
};

class Pulsar : public fw::Component {
  FW_COMPONENT(Pulsar)
 public:
  enum class State : uint8_t { WaitForStart = 0, MoveUp = 1, WaitForMoveBack = 2, MoveToRetKick = 3, MoveDown = 4, Rest = 5 };

  // Heaviest pull on one body (force units); pushes have no limit.
  static constexpr float MAX_PULL = 1000;
  // Speed bodies are held to while the pulsar pulls or pushes.
  static constexpr float MAX_SPEED = 80;

  // Settings.
  bool repeat = true;  // the cycle always repeats
  bool active = true;
  float firstTimeout = 0;
  float timeBefore = 3;
  float timeToUp = 1;
  float activeTime = 1;
  float returnTime = 1;
  float returnFromKickTime = 0.5f;
  float timeAfter = 0;
  float forceAtMax = 5;
  float returnKick = 0;  // negative pushes bodies away at the end of the turn-around
  float maxDistortion = 1;
  float minDistortion = -0.2f;
  float maxShaker = 0.15f;
  fw::Ref<fw::GameObject> distortionObj;
  fw::Ref<fw::GameObject> holeObject;
  fw::Ref<fw::GameObject> insideHoleZone;
  float restTime = 0;  // unused
  fw::Ref<fw::Rigidbody> selfRigid;  // unused

  // State.
  State state = State::WaitForStart;
  double startTime = 0;
  fw::Ref<LevelManager> manager;
  fw::Ref<PhysicsController> physics;
  fw::Ref<fw::Renderer> distMat;  // the renderer whose own material copy is driven
  fw::Ref<PulsarTarget> zoneIn;
  float lastPull = 0;        // strength of this frame's pull (0 when none)
  float lastDistortion = 0;  // the latest strength given to the lens

  void activate();
  void deactivate() {}
  // Cycle length with these settings, seconds (give or take a frame per state).
  float cycleLength() const {
    return timeBefore + timeToUp + activeTime + returnTime + returnFromKickTime + timeAfter;
  }

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void enter(State s, double now);
  void distort(float v);
  void pull(float f);
  void shake(float force);
  void pinOnEntry(fw::GameObject* obj);
  bool pinsOnEntry() const;
  // Puts `rb` at rest on the inner zone's rim, on its own side of the centre.
  void pin(fw::Rigidbody& rb);
};

}  // namespace fallwise

FW_ENUM(fallwise::Pulsar::State, WaitForStart, MoveUp, WaitForMoveBack, MoveToRetKick, MoveDown, Rest)
