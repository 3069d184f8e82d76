/*
 * Runs the life of liquid particles and recycles them through a pool found via the scene. spawn()
 * hands out a recycled or newly instantiated particle, update() ages it, and kill() tells its
 * generator and gives it back. The pool's live_ is a packed array of raw pointers in which each
 * particle knows its own slot, so kill() and onDestroy() both go through released() to keep it
 * valid. The particle's own live_ is a flag that makes a second kill() do nothing.
 */
#include "platform/liquid/liquid.h"

#include <algorithm>

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/type_info.h"
#include "platform/time/time.h"

namespace fw {

FW_REGISTER(LiquidSource, Component) { t.message("decCount", &LiquidSource::decCount); }

FW_REGISTER(DynamicParticle, Component) {
  t.field("needDestroyZone", &DynamicParticle::needDestroyZone);
  t.field("particleLifeTime", &DynamicParticle::particleLifeTime);
  t.field("generatorParent", &DynamicParticle::generatorParent);
  t.field("waterSprite", &DynamicParticle::waterSprite);
  t.field("gasSprite", &DynamicParticle::gasSprite);
  t.field("lavaSprite", &DynamicParticle::lavaSprite);
  t.field("waterColor", &DynamicParticle::waterColor);
  t.field("gasColor", &DynamicParticle::gasColor);
  t.field("lavaColor", &DynamicParticle::lavaColor);
  t.field("gasLifeTime", &DynamicParticle::gasLifeTime);
  t.field("gasGravityScale", &DynamicParticle::gasGravityScale);
  t.field("gasDamping", &DynamicParticle::gasDamping);
  t.field("fadeTime", &DynamicParticle::fadeTime);
  t.message("kill", &DynamicParticle::kill);
}

FW_REGISTER(LiquidCap, Component) { t.field("maxParticles", &LiquidCap::maxParticles); }

void LiquidCap::awake() { LiquidPool::of(scene()).setCap(maxParticles); }

// ---- the particle ----

void DynamicParticle::awake() {
  body_.reset(getComponent<Rigidbody>());
  look_.reset(getComponent<SpriteRenderer>());
  // The body's own values are saved before applyLook() can overwrite them; they are what a gas
  // particle returns to when it becomes water or lava again.
  if (body_) {
    baseGravityScale_ = body_->gravityScale;
    baseDamping_ = body_->linearDamping;
  }
  // A particle placed in a scene by hand lives like a spawned one.
  if (!live_) {
    live_ = true;
    reported_ = false;
    applyLook();
  }
}

// Starts a new life as water with a 3 second lifetime and no generator. spawn() calls this for new
// and reused particles alike, so a caller that wants other values has to set them after spawn()
// returns.
void DynamicParticle::reset() {
  age_ = 0;
  live_ = true;
  reported_ = false;
  needDestroyZone = false;
  particleLifeTime = 3;
  generatorParent.reset();
  state_ = ParticleState::WATER;
  if (body_) {
    body_->setGravityScale(baseGravityScale_);
    body_->setDamping(baseDamping_, body_->angularDamping);
  }
  applyLook();
}

void DynamicParticle::applyLook() {
  if (body_) {
    bool gas = state_ == ParticleState::GAS;
    body_->setGravityScale(gas ? gasGravityScale : baseGravityScale_);
    body_->setDamping(gas ? gasDamping : baseDamping_, body_->angularDamping);
  }
  SpriteRenderer* r = look_.get();
  if (!r) return;
  switch (state_) {
    case ParticleState::WATER:
      // An unset sprite leaves the renderer's current one in place; colour and shader change
      // regardless.
      if (waterSprite) r->sprite = waterSprite;
      r->color = waterColor;
      r->material.shader = Material::Shader::Additive;
      break;
    case ParticleState::GAS:
      if (gasSprite) r->sprite = gasSprite;
      r->color = gasColor;
      r->material.shader = Material::Shader::Sprite;
      break;
    case ParticleState::LAVA:
      if (lavaSprite) r->sprite = lavaSprite;
      r->color = lavaColor;
      r->material.shader = Material::Shader::Additive;
      break;
    case ParticleState::NONE:
      break;
  }
}

void DynamicParticle::SetState(ParticleState s) {
  if (s == ParticleState::NONE) {
    kill();
    return;
  }
  state_ = s;
  // The new state gets the full particleLifeTime again, which is itself left unchanged.
  age_ = 0;
  applyLook();
}

void DynamicParticle::DestroyZoneSignal(const std::vector<ParticleState>& states) {
  if (!live_) return;
  if (std::find(states.begin(), states.end(), state_) != states.end()) kill();
}

void DynamicParticle::update() {
  if (!live_) return;
  age_ += Time::deltaTime();
  // With needDestroyZone set, or a lifetime of 0 or less, age neither ends nor fades the particle.
  if (!needDestroyZone && particleLifeTime > 0) {
    if (age_ >= particleLifeTime) {
      if (state_ == ParticleState::LAVA && gasLifeTime > 0) {
        // Cools into a rising puff for a short while.
        state_ = ParticleState::GAS;
        age_ = 0;
        particleLifeTime = gasLifeTime;
        applyLook();
        return;
      }
      kill();
      return;
    }
    if (look_ && fadeTime > 0) {
      float left = particleLifeTime - age_;
      Color base = state_ == ParticleState::GAS ? gasColor : state_ == ParticleState::LAVA ? lavaColor : waterColor;
      // Alpha falls linearly over the last fadeTime seconds: with fadeTime 0.5, 0.2 seconds left
      // and a base alpha of 1 it is 0.4. It starts from the state's base colour, so the fade does
      // not compound from frame to frame.
      look_->color.a = left < fadeTime ? base.a * left / fadeTime : base.a;
    }
  }
}

void DynamicParticle::report() {
  if (reported_) return;
  // Set before the call, so the generator's count drops at most once per life even if decCount()
  // leads back here.
  reported_ = true;
  if (LiquidSource* g = generatorParent.get()) g->decCount();
}

void DynamicParticle::kill() {
  if (!live_) return;
  // Cleared first, so a kill() reached again through report() or the pool returns at once.
  live_ = false;
  report();
  if (LiquidPool* pool = scene().findService<LiquidPool>()) pool->released(*this, true);
  else gameObject().setActive(false);
}

void DynamicParticle::onDestroy() {
  if (live_) {
    live_ = false;
    report();
  }
  // Needed even after kill(): the pool's list holds raw pointers, so a destroyed particle must not
  // remain in it.
  if (LiquidPool* pool = scene().findService<LiquidPool>()) pool->released(*this, false);
}

// ---- the pool ----

LiquidPool::LiquidPool(Scene& scene) : scene_(scene) {
  int l = Layers::byName(kLayer);
  // Turns off collisions between members of this layer; a negative index means there is no layer
  // to set.
  if (l >= 0) CollisionMatrix::setCollide(l, l, false);
}

void LiquidPool::released(DynamicParticle& p, bool keep) {
  size_t i = p.liveIndex_;
  // The test on the slot makes a repeated release harmless, since an unlisted particle has the
  // index size_t(-1).
  if (i < live_.size() && live_[i] == &p) {
    // Fills the gap with the last entry, avoiding a shift. Releasing slot 0 of three moves the
    // particle from slot 2 to slot 0 and updates its index. The array is thus not in order of age.
    live_[i] = live_.back();
    live_[i]->liveIndex_ = i;
    live_.pop_back();
  }
  p.liveIndex_ = size_t(-1);
  if (keep && p.isAlive() && p.source_) {
    p.gameObject().setActive(false);
    free_.emplace_back(&p);
  }
}

DynamicParticle* LiquidPool::spawn(const Prefab& prefab, Vec3 position, Transform* parent) {
  if (!prefab) return nullptr;
  // At the cap the oldest live particle makes room.
  while (int(live_.size()) >= cap_) {
    DynamicParticle* oldest = nullptr;
    // Age is judged by serial_, because removals shuffle the array.
    for (DynamicParticle* p : live_)
      if (!oldest || p->serial_ < oldest->serial_) oldest = p;
    oldest->kill();
  }
  DynamicParticle* p = nullptr;
  // Walking backwards lets entries be erased without disturbing those still to be visited, and
  // reuses the most recently freed match first. Handles whose particle is gone are dropped on the
  // way.
  for (size_t i = free_.size(); i-- > 0;) {
    DynamicParticle* f = free_[i].get();
    if (!f) {
      free_.erase(free_.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (f->source_ == prefab) {
      p = f;
      free_.erase(free_.begin() + std::ptrdiff_t(i));
      break;
    }
  }
  if (p) {
    Transform& t = p->transform();
    if (t.parent() != parent) t.setParent(parent, true);
    t.setPosition(position);
    t.setRotation(0);
    // Reset while still inactive, so the particle does not become active with the look or lifetime
    // of its previous life.
    p->reset();
    p->gameObject().setActive(true);
    if (Rigidbody* b = p->body_.get()) {
      // Clears the motion left over from the previous life.
      b->setVelocity({0, 0});
      b->setAngularVelocity(0);
    }
  } else {
    GameObject* go = scene_.instantiate(prefab, position, 0, parent);
    p = go ? go->getComponent<DynamicParticle>() : nullptr;
    // A prefab without a DynamicParticle is of no use here, so its fresh instance is destroyed and
    // the caller gets null.
    if (!p) {
      if (go) scene_.destroy(go);
      return nullptr;
    }
    ++created_;
    // Remembered so that released() can keep the particle and a later spawn() can match it to the
    // same prefab.
    p->source_ = prefab;
    p->reset();
  }
  // A reused particle gets a new number too, so it counts as the youngest at the cap.
  p->serial_ = ++serial_;
  // Read before push_back, when the size equals the slot the particle is about to take.
  p->liveIndex_ = live_.size();
  live_.push_back(p);
  return p;
}

}  // namespace fw
