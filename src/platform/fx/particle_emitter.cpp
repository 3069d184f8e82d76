/*
 * Simulates and draws short-lived sprites kept in a packed array whose first live_ entries are the
 * living ones. Waking seeds the generator and sizes the pool; play() then arms emission, and each
 * update runs step(), which ages, moves and finally emits. All births go through emit(), which
 * appends at live_ until the cap is reached. Drawing only reads this state, deriving colour and
 * size from each particle's age as a share of its life.
 */
#include "platform/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/draw_context.h"
#include "platform/scene/type_info.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace fw {

FW_REGISTER(ParticleEmitter, Renderer) {
  t.field("sprite", &ParticleEmitter::sprite);
  t.field("maxParticles", &ParticleEmitter::maxParticles);
  t.field("playOnAwake", &ParticleEmitter::playOnAwake);
  t.field("burst", &ParticleEmitter::burst);
  t.field("rate", &ParticleEmitter::rate);
  t.field("duration", &ParticleEmitter::duration);
  t.field("lifetime", &ParticleEmitter::lifetime);
  t.field("speed", &ParticleEmitter::speed);
  t.field("direction", &ParticleEmitter::direction);
  t.field("spread", &ParticleEmitter::spread);
  t.field("radius", &ParticleEmitter::radius);
  t.field("gravityScale", &ParticleEmitter::gravityScale);
  t.field("acceleration", &ParticleEmitter::acceleration);
  t.field("drag", &ParticleEmitter::drag);
  t.field("startSize", &ParticleEmitter::startSize);
  t.field("endScale", &ParticleEmitter::endScale);
  t.field("spin", &ParticleEmitter::spin);
  t.field("randomRotation", &ParticleEmitter::randomRotation);
  t.field("colors", &ParticleEmitter::colors);
  t.field("worldSpace", &ParticleEmitter::worldSpace);
  t.message("play", &ParticleEmitter::play);
  t.message("stop", &ParticleEmitter::stop);
  t.message("clear", &ParticleEmitter::clear);
  t.message("emit", &ParticleEmitter::emitMessage);
}

// Seeding comes before play(), since a burst draws random numbers at once. Doubling and adding one
// makes the seed odd, so it is never zero.
void ParticleEmitter::awake() {
  // One draw from the game's generator: clones made in the same order get the same streams.
  rng_ = uint64_t(Random::value() * 9007199254740992.0) * 2 + 1;
  reservePool();
  if (playOnAwake) play();
}

void ParticleEmitter::reservePool() {
  size_t cap = size_t(std::max(0, maxParticles));
  // Only grows: after maxParticles is lowered the vector keeps its size, and emit() applies the
  // smaller limit.
  if (pool_.size() < cap) pool_.resize(cap);
}

// splitmix64: small, fast, and ours alone.
float ParticleEmitter::rand01() {
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits over 2^24 fit a float exactly, so the result can reach 0 but never 1.
  return float(double(z >> 40) * (1.0 / 16777216.0));
}

float ParticleEmitter::objectScale() const {
  Vec3 s = transform().lossyScale();
  // Absolute values keep a mirrored object, with a negative scale, from producing negative sizes
  // and speeds.
  return std::max(std::fabs(s.x), std::fabs(s.y));
}

// Calling this while already playing restarts the clock and repeats the burst; particles already
// alive stay.
void ParticleEmitter::play() {
  emitting_ = true;
  playTime_ = 0;
  emitCarry_ = 0;
  if (burst > 0) emit(burst);
}

void ParticleEmitter::stop() { emitting_ = false; }

void ParticleEmitter::clear() { live_ = 0; }

int ParticleEmitter::emit(int n) {
  if (n <= 0) return 0;
  reservePool();
  // The pool may be larger than the current limit: with 64 slots and maxParticles lowered to 10,
  // the cap is 10, and nothing is born until fewer than 10 live.
  int cap = std::min(int(pool_.size()), std::max(0, maxParticles));
  const Transform& tr = transform();
  float scale = objectScale();
  Vec2 origin = tr.position().xy();
  float baseAngle = direction + tr.rotation();
  int made = 0;
  for (; made < n && live_ < cap; ++made) {
    Particle& p = pool_[size_t(live_++)];
    // Half the spread falls to each side: direction 90 with spread 60 gives angles from 60 up to
    // 120 degrees.
    float a = (baseAngle + (rand01() - 0.5f) * spread) * kDeg2Rad;
    Vec2 dir{std::cos(a), std::sin(a)};
    Vec2 offset{};
    if (radius > 0) {
      // Uniform over the disc.
      float r = radius * scale * std::sqrt(rand01());
      float b = rand01() * 2 * kPi;
      offset = {r * std::cos(b), r * std::sin(b)};
    }
    p.pos = worldSpace ? origin + offset : offset;
    p.vel = dir * (randRange(speed) * scale);
    p.age = 0;
    // The floor keeps age / life in draw() from dividing by zero when the lifetime range is zero
    // or negative.
    p.life = std::max(1e-3f, randRange(lifetime));
    p.size = randRange(startSize) * scale;
    p.rotation = randomRotation ? rand01() * 360 : 0;
    p.spin = randRange(spin);
  }
  return made;
}

void ParticleEmitter::step(float dt) {
  if (dt <= 0) return;
  // Ageing first, so a particle whose life is over is never moved or drawn again.
  for (int i = 0; i < live_;) {
    Particle& p = pool_[size_t(i)];
    p.age += dt;
    if (p.age >= p.life) {
      // The last live particle fills the gap and i stays put, so the moved one is aged in this
      // same pass.
      p = pool_[size_t(--live_)];  // the pool stays packed; order among particles is free
      continue;
    }
    ++i;
  }
  Vec2 accel = acceleration;
  if (gravityScale != 0) {
    if (PhysicsWorld* w = PhysicsWorld::of(&scene())) accel += w->gravity() * gravityScale;
  }
  // Drag 2 with dt 0.1 keeps 0.8 of the velocity. The clamp at zero stops a long frame from
  // turning particles backwards.
  float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (int i = 0; i < live_; ++i) {
    Particle& p = pool_[size_t(i)];
    p.vel = (p.vel + accel * dt) * keep;
    p.pos += p.vel * dt;
    p.rotation += p.spin * dt;
  }
  // Births come after ageing and moving, so new particles are first shown at age zero in their
  // starting place.
  if (!emitting_) return;
  playTime_ += dt;
  float emitFor = dt;
  if (duration > 0 && playTime_ >= duration) {
    // Only the part of the step before the end counts: duration 1, dt 0.05 and playTime_ 1.03
    // leave 0.02 seconds.
    emitFor = std::max(0.0f, dt - (playTime_ - duration));
    emitting_ = false;
  }
  if (rate > 0) {
    // Carrying the fraction keeps low rates exact: 30 per second at 1/60 s adds 0.5 a step, so one
    // is born every second step. Births refused by a full pool are not owed later.
    emitCarry_ += rate * emitFor;
    int n = int(emitCarry_);
    emitCarry_ -= float(n);
    emit(n);
  }
}

void ParticleEmitter::update() { step(Time::deltaTime()); }

Color ParticleEmitter::colorAt(float t) const {
  size_t n = colors.size();
  if (n == 0) return Color::white();
  if (n == 1) return colors[0];
  float f = clamp01(t) * float(n - 1);
  // With three colours, t 0.75 gives f 1.5, halfway between the second and third. The limit n - 2
  // keeps i + 1 in range at t = 1, where the blend lands on the last key.
  size_t i = std::min(size_t(f), n - 2);
  return Color::lerp(colors[i], colors[i + 1], f - float(i));
}

Vec2 ParticleEmitter::worldPosition(const Particle& p) const {
  if (worldSpace) return p.pos;
  return transform().position().xy() + p.pos;
}

void ParticleEmitter::draw(DrawContext& ctx) {
  if (live_ == 0) return;
  float largest = std::max(startSize.x, startSize.y) * std::max(1.0f, endScale) * objectScale();
  int px = std::max(2, ctx.px(largest));
  RenderDevice& d = ctx.device();
  // One raster at the largest size serves every particle; smaller ones are scaled down.
  SDL_Texture* tex = sprite ? (sprite.image() ? d.imageTexture(sprite.image()) : d.fileTexture(sprite.path(), px, px, this))
                            : d.procedural(RenderDevice::Procedural::Glow, px, px, this);
  if (!tex) return;
  SDL_SetTextureBlendMode(tex, material.shader == Material::Shader::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  Color tint = material.color();
  Vec2 shift = worldSpace ? Vec2{} : transform().position().xy();
  for (int i = 0; i < live_; ++i) {
    const Particle& p = pool_[size_t(i)];
    float t = p.age / p.life;
    Color c = colorAt(t);
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    if (c.a <= 0.002f) continue;
    float s = p.size * lerp(1.0f, endScale, t);
    DrawContext::setMods(tex, c);
    ctx.quad(tex, p.pos + shift, {s, s}, {0.5f, 0.5f}, p.rotation, false, false);
  }
}

}  // namespace fw
