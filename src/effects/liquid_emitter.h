#pragma once
// Liquid pours: ParticleGenerator emits liquid particles from its position, DestroyZone drains
// them. The particles themselves are the engine's (platform/liquid/liquid.h).
#include <limits>
#include <vector>

#include "platform/liquid/liquid.h"
#include "platform/math/vec.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class ParticleGenerator : public fw::LiquidSource {
  FW_COMPONENT(ParticleGenerator)
 public:
  enum class GenMode : int32_t { InfSpawn = 0, SpawnCountOnce = 1, KeepCount = 2 };
  static constexpr const char* kParticleTemplate = "LiquidPhysics/DynamicParticle";

  // Settings.
  float SPAWN_INTERVAL = 0.025f;
  float lastSpawnTime = std::numeric_limits<float>::lowest();
  float PARTICLE_LIFETIME = 3;
  fw::Vec2 particleForce{0, 0};
  bool useRandomVector = false;
  fw::ParticleState particlesState = fw::ParticleState::WATER;
  fw::Ref<fw::GameObject> particlesParent;
  bool needDestZoneToDestroyParticle = false;
  GenMode genMode = GenMode::InfSpawn;
  int maxCount = 0;
  bool isGeneratorActive = true;

  // State.
  int spawnedObjects = 0;
  float particleForceMod = 0;

  void activate() { isGeneratorActive = true; }
  void deactivate() { isGeneratorActive = false; }
  void decCount() override { --spawnedObjects; }

  void awake() override;
  void update() override;

 private:
  fw::Prefab particle_;
};

// A trigger area that drains the particles of the enabled states.
class DestroyZone : public fw::Component {
  FW_COMPONENT(DestroyZone)
 public:
  bool water = true, gas = true, lava = true;
  std::vector<fw::ParticleState> signal;

  void awake() override;
  void onTriggerEnter(fw::Collider& other) override;
};

}  // namespace fallwise

FW_ENUM(fallwise::ParticleGenerator::GenMode, InfSpawn, SpawnCountOnce, KeepCount)
