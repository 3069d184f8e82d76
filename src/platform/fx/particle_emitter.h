#pragma once
// Sprite particles: sparks, bursts, bleeding, dust. A ParticleEmitter is a renderer on its own
// object; it emits from the object's world position, moves its particles itself (no physics
// bodies) and draws them through the draw list like any other drawable.
//
// Rules:
// - At most `maxParticles` live at once; the pool is that big and is filled when the emitter
//   wakes, so emitting never allocates. While the pool is full, further emissions are dropped.
// - A particle lives for a time drawn from `lifetime` and is gone when its age reaches it.
// - Colour over life: `colors` are keys spread evenly from birth (first) to death (last),
//   blended linearly, alpha included; multiplied with the material's "_Color".
// - Updated in the frame tick with the scaled frame time: paused time freezes particles.
// - Random draws come from the emitter's own generator, seeded once from the game's generator
//   when it wakes: a run is reproducible under --seed, and drawing (or not) changes nothing.
// - The object's scale (largest of x, y) scales sizes, speeds and the birth radius.
// - The material's shader "Additive" draws the particles additively (glows, sparks).
//
// Scene files: {"type": "ParticleEmitter", "sprite": "sprites/objects/spark.svg",
//   "maxParticles": 64, "burst": 20, "rate": 0, "duration": 0, "lifetime": [0.3, 0.6],
//   "speed": [2, 5], "direction": 90, "spread": 360, "radius": 0, "gravityScale": 0.5,
//   "acceleration": [0, 0], "drag": 0, "startSize": [0.1, 0.2], "endScale": 0.3,
//   "spin": [-360, 360], "randomRotation": true, "colors": ["#ffffff", "#ffcc0000"],
//   "worldSpace": true, "playOnAwake": true, "material": {"shader": "Additive"}}
#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace fw {

class ParticleEmitter : public Renderer {
  FW_COMPONENT(ParticleEmitter)
 public:
  struct Particle {
    Vec2 pos;       // world position (worldSpace) or offset from the emitter
    Vec2 vel;       // world units per second
    float age = 0;  // seconds
    float life = 1; // seconds
    float size = 0; // world units at birth
    float rotation = 0, spin = 0;  // degrees, degrees per second
  };

  // Settings.
  Sprite sprite;              // none: a soft round glow
  int maxParticles = 64;      // live particles at most (the pool's size)
  bool playOnAwake = true;
  int burst = 0;              // emitted at once by play()
  float rate = 0;             // particles per second while playing
  float duration = 0;         // seconds of emission after play(); 0: until stop()
  Vec2 lifetime{0.5f, 1};     // range, seconds
  Vec2 speed{1, 2};           // range, world units per second
  float direction = 90;       // degrees, counter-clockwise from +x, turning with the object
  float spread = 360;         // width of the cone of directions, degrees
  float radius = 0;           // births spread over a disc this big around the object
  float gravityScale = 0;     // share of the level's gravity the particles fall with
  Vec2 acceleration{0, 0};    // constant, world units per second squared (smoke rises)
  float drag = 0;             // share of the velocity lost per second
  Vec2 startSize{0.2f, 0.2f}; // range, world units
  float endScale = 1;         // size at death, relative to the size at birth
  Vec2 spin{0, 0};            // range, degrees per second
  bool randomRotation = false;
  std::vector<Color> colors{Color::white(), Color{1, 1, 1, 0}};
  bool worldSpace = true;     // false: particles move with the object

  // Starts emitting: the burst at once, then `rate` for `duration`.
  void play();
  // Stops emitting; live particles run their course.
  void stop();
  // Emits up to n particles now (fewer when the pool fills); answers how many.
  int emit(int n);
  // Removes every live particle.
  void clear();
  // The named message "emit" (a count).
  void emitMessage(int n) { emit(n); }

  bool isEmitting() const { return emitting_; }
  int liveCount() const { return live_; }
  // Nothing emitting and nothing left alive.
  bool finished() const { return !emitting_ && live_ == 0; }
  // The pool's size (grows only when maxParticles is raised).
  int poolCapacity() const { return int(pool_.size()); }
  const Particle* poolData() const { return pool_.data(); }
  const Particle& particle(int i) const { return pool_[size_t(i)]; }
  // Colour of a particle at `t` = age / life (0..1), before the material's tint.
  Color colorAt(float t) const;
  // Where a particle is drawn, in world units.
  Vec2 worldPosition(const Particle& p) const;

  // Advances every particle by dt seconds and emits what is due (the frame tick calls it with
  // the frame time).
  void step(float dt);

  void awake() override;
  void update() override;
  void draw(DrawContext& ctx) override;

 private:
  void reservePool();
  float rand01();
  float randRange(Vec2 r) { return r.x + (r.y - r.x) * rand01(); }
  float objectScale() const;

  std::vector<Particle> pool_;  // [0, live_) alive
  int live_ = 0;
  bool emitting_ = false;
  float playTime_ = 0;      // seconds since play()
  float emitCarry_ = 0;     // fraction of a particle owed by `rate`
  uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace fw
