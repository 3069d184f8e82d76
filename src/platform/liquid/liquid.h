#pragma once
// Liquid particles: small circle bodies that pour, pool, rise as gas and drain into sinks.
//
// A particle is a scene object with a Rigidbody, a CircleCollider, a SpriteRenderer (a soft
// blob several times the collider's size, so neighbours run together into one mass) and a
// DynamicParticle. Particles come from the scene's LiquidPool, which reuses the objects of dead
// ones and holds the number alive to its cap.
//
// Rules:
// - A particle lives `particleLifeTime` seconds in its state (at most; 0 or less: for ever),
//   unless `needDestroyZone` is set: then only a sink ends it.
// - At the end of its life a LAVA particle cools into GAS for `gasLifeTime` more seconds; WATER
//   and GAS particles die. GAS rises against gravity (`gasGravityScale`).
// - DestroyZoneSignal(states) ends the particle when its state is among them.
// - A dying particle tells its `generatorParent` (decCount) exactly once, however it ends:
//   age, a sink, the cap, or its object destroyed by anyone.
// - SetState(NONE) ends the particle.
// - Particles on the layer "Liquid" (LiquidPool::kLayer) pass through one another: a stream that
//   costs little; on any other layer they pile up like sand (and cost more per contact).
#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace fw {

class Rigidbody;
class SpriteRenderer;

enum class ParticleState : int32_t { WATER = 0, GAS = 1, LAVA = 2, NONE = 3 };

// What emits particles and counts the live ones (the game's emitter derives from it).
class LiquidSource : public Component {
  FW_COMPONENT(LiquidSource)
 public:
  // One of this source's particles has died.
  virtual void decCount() {}
};

// Scene files: {"type": "DynamicParticle", "waterSprite": "sprites/liquid/water.svg",
//   "gasSprite": ..., "lavaSprite": ..., "gasLifeTime": 0.6, "gasGravityScale": -0.35}
class DynamicParticle : public Component {
  FW_COMPONENT(DynamicParticle)
 public:
  // Set by the emitter.
  bool needDestroyZone = false;
  float particleLifeTime = 3;
  Ref<LiquidSource> generatorParent;

  // Looks and behaviour per state (template).
  Sprite waterSprite, gasSprite, lavaSprite;
  Color waterColor{0.35f, 0.7f, 1, 0.9f};
  Color gasColor{0.85f, 0.85f, 0.9f, 0.5f};
  Color lavaColor{1, 0.55f, 0.15f, 1};
  float gasLifeTime = 0.6f;       // seconds a cooled LAVA particle rises as GAS
  float gasGravityScale = -0.35f; // negative: rises against gravity
  float gasDamping = 2;           // linear damping while GAS
  float fadeTime = 0.25f;         // seconds of fading out before the end of a life

  void SetState(ParticleState s);
  ParticleState state() const { return state_; }
  void DestroyZoneSignal(const std::vector<ParticleState>& states);
  // Seconds in the current state.
  float age() const { return age_; }
  bool isLive() const { return live_; }
  // Ends the particle now (decCount, back to the pool).
  void kill();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  friend class LiquidPool;
  void reset();
  void report();
  void applyLook();

  ParticleState state_ = ParticleState::WATER;
  float age_ = 0;
  bool live_ = false;
  bool reported_ = false;
  uint64_t serial_ = 0;  // spawn order, oldest first
  size_t liveIndex_ = size_t(-1);
  Prefab source_;
  Ref<Rigidbody> body_;
  Ref<SpriteRenderer> look_;
  float baseGravityScale_ = 1, baseDamping_ = 0;
};

// The scene's particles: live ones and dead ones kept for reuse.
class LiquidPool : public SceneService {
 public:
  explicit LiquidPool(Scene& scene);
  static constexpr int kDefaultCap = 160;
  static constexpr const char* kLayer = "Liquid";

  static LiquidPool& of(Scene& s) { return s.service<LiquidPool>(); }

  // Live particles at most; at the cap the oldest live one gives its place to a new one.
  void setCap(int n) { cap_ = n < 1 ? 1 : n; }
  int cap() const { return cap_; }

  // A live particle of `prefab` (which must carry a DynamicParticle) at `position`, under
  // `parent`: a dead one of the same template reused, else a new clone. Null when the template
  // has no DynamicParticle.
  DynamicParticle* spawn(const Prefab& prefab, Vec3 position, Transform* parent = nullptr);

  int liveCount() const { return int(live_.size()); }
  int pooledCount() const { return int(free_.size()); }
  // Objects ever made by the pool (reuse keeps this flat).
  int createdCount() const { return created_; }
  const std::vector<DynamicParticle*>& live() const { return live_; }

 private:
  friend class DynamicParticle;
  void released(DynamicParticle& p, bool keep);

  Scene& scene_;
  int cap_ = kDefaultCap;
  int created_ = 0;
  uint64_t serial_ = 0;
  std::vector<DynamicParticle*> live_;
  std::vector<Ref<DynamicParticle>> free_;
};

// In a level scene, sets the liquid cap: {"type": "LiquidCap", "maxParticles": 120}
class LiquidCap : public Component {
  FW_COMPONENT(LiquidCap)
 public:
  int maxParticles = LiquidPool::kDefaultCap;
  void awake() override;
};

}  // namespace fw

FW_ENUM(fw::ParticleState, WATER, GAS, LAVA, NONE)
