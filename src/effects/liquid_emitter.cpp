/*
 * Emits liquid particles from the scene's pool and signals particles that enter a zone.
 * ParticleGenerator::update() spawns at most one particle per call, once the count limit, the
 * active flag and the interval allow it, then gives it force, layer, lifetime and state.
 * DestroyZone turns its three flags into a list of states in awake() and passes that list to each
 * particle it meets, leaving the reaction to the particle.
 */
#include "effects/liquid_emitter.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(ParticleGenerator, fw::LiquidSource) {
  t.field("SPAWN_INTERVAL", &ParticleGenerator::SPAWN_INTERVAL);
  t.field("lastSpawnTime", &ParticleGenerator::lastSpawnTime);
  t.field("PARTICLE_LIFETIME", &ParticleGenerator::PARTICLE_LIFETIME);
  t.field("particleForce", &ParticleGenerator::particleForce);
  t.field("useRandomVector", &ParticleGenerator::useRandomVector);
  t.field("particlesState", &ParticleGenerator::particlesState);
  t.field("particlesParent", &ParticleGenerator::particlesParent);
  t.field("needDestZoneToDestroyParticle", &ParticleGenerator::needDestZoneToDestroyParticle);
  t.field("genMode", &ParticleGenerator::genMode);
  t.field("maxCount", &ParticleGenerator::maxCount);
  t.field("isGeneratorActive", &ParticleGenerator::isGeneratorActive);
  t.field("spawnedObjects", &ParticleGenerator::spawnedObjects);
  t.field("particleForceMod", &ParticleGenerator::particleForceMod);
  t.message("activate", &ParticleGenerator::activate);
  t.message("deactivate", &ParticleGenerator::deactivate);
}

void ParticleGenerator::awake() {
  // The length is kept so that a random direction can carry the same strength: (3, 4) gives 5.
  particleForceMod = particleForce.length();
  if (auto p = fw::Resources::tryLoadTemplate(kParticleTemplate)) particle_ = *p;
  else fw::Log::line(std::string("liquid: no template \"") + kParticleTemplate + "\"");
}

void ParticleGenerator::update() {
  if (genMode != GenMode::InfSpawn && spawnedObjects >= maxCount) return;
  if (!isGeneratorActive) return;
  float now = float(fw::Time::time());
  // Time lost in a long frame is not made up: with an interval of 0.1, a frame of 0.35 still
  // yields one particle.
  if (!(now > lastSpawnTime + SPAWN_INTERVAL)) return;
  if (!particle_) return;
  if (maxCount >= 0) ++spawnedObjects;
  fw::Transform* parent = particlesParent ? &particlesParent->transform() : nullptr;
  fw::DynamicParticle* p = fw::LiquidPool::of(scene()).spawn(particle_, transform().position(), parent);
  if (!p) {
    // A failed spawn must not use up the limit. lastSpawnTime is also left alone, so the next
    // update tries again.
    if (maxCount >= 0) --spawnedObjects;
    return;
  }
  fw::Vec2 force = particleForce;
  if (useRandomVector) {
    // A random value of 0.25 is a quarter turn, so a strength of 5 gives a force of about (0, 5).
    float a = fw::Random::value() * 2 * fw::kPi;
    force = fw::Vec2{std::cos(a), std::sin(a)} * particleForceMod;
  }
  if (fw::Rigidbody* rb = p->getComponent<fw::Rigidbody>()) rb->addForce(force);
  p->gameObject().setLayer(gameObject().layer());
  p->needDestroyZone = needDestZoneToDestroyParticle;
  p->particleLifeTime = PARTICLE_LIFETIME;
  p->SetState(particlesState);
  if (genMode == GenMode::KeepCount) p->generatorParent.reset(this);
  lastSpawnTime = now;
}

FW_REGISTER(DestroyZone, fw::Component) {
  t.field("water", &DestroyZone::water);
  t.field("gas", &DestroyZone::gas);
  t.field("lava", &DestroyZone::lava);
}

void DestroyZone::awake() {
  // Clearing first keeps a repeated awake() from listing a state twice.
  signal.clear();
  if (water) signal.push_back(fw::ParticleState::WATER);
  if (gas) signal.push_back(fw::ParticleState::GAS);
  if (lava) signal.push_back(fw::ParticleState::LAVA);
}

void DestroyZone::onTriggerEnter(fw::Collider& other) {
  fw::DynamicParticle* p = other.gameObject().getComponent<fw::DynamicParticle>();
  if (!p) {
    // The collider may sit on a different object from the particle, so its rigidbody's object is
    // tried as well.
    if (fw::Rigidbody* rb = other.attachedRigidbody()) p = rb->gameObject().getComponent<fw::DynamicParticle>();
  }
  if (p) p->DestroyZoneSignal(signal);
}

}  // namespace fallwise
