#pragma once
// Hit sparks: when a body part of the hero scrapes against something fast enough, small sparks
// fly off the contact points, spin, fall and fade. The spawner sits on the hero's root; every
// body part carries a SparkGenCaller that feeds it with its contacts.
#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"

namespace fw {
class Scene;
class SpriteRenderer;
}

namespace fallwise {

class SparkSpawner : public fw::Component {
  FW_COMPONENT(SparkSpawner)
 public:
  struct Particle {
    fw::Ref<fw::GameObject> obj;
    float lifeTime = 0;  // seconds left
    float dalpha = 0;    // alpha per second
    float aalpha = 1;
    int alphaSet = -1;  // the alpha byte last given to the renderer
    fw::Ref<fw::SpriteRenderer> rend;
  };

  // Settings (hero templates).
  fw::Prefab sparkTemplate;
  float minLifeTime = 1;  // with maxLifeTime, the range of the fade rate
  float maxLifeTime = 1;  // also every spark's life, seconds
  float maxForce = 0;
  float maxTorque = 0;
  float sqVelocityToSpawn = 0;

  // State.
  std::vector<Particle> sparkles;  // oldest first
  int particleLayer = 0;

  // Emits one spark at `source`.
  void spawn(fw::Vec3 source);
  // The alpha byte a spark of alpha a shows.
  static int alphaByte(float a) { return a < 0 ? 0 : int(a * 255); }

  SparkSpawner();
  ~SparkSpawner() override;
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  // The stored template built once, in a scene of its own that never runs: sparks are cloned
  // from it (a copy of its objects and fields) instead of each being built from the description.
  fw::GameObject* sparkOriginal();
  std::unique_ptr<fw::Scene> originalScene_;
  fw::Ref<fw::GameObject> original_;
};

// Feeds the hero's spark spawner with the contacts of one body part.
class SparkGenCaller : public fw::Component {
  FW_COMPONENT(SparkGenCaller)
 public:
  fw::Ref<SparkSpawner> spawner;

  void onCollisionStay(const fw::Collision& c) override;
};

}  // namespace fallwise
