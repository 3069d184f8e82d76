/*
 * Creates, fades and removes the sparks thrown off by scraping body parts. SparkGenCaller filters
 * contacts by speed and calls spawn for each point; spawn clones or builds an object, gives it a
 * random push and appends it to sparkles. From then on update drives it until its time runs out,
 * and onDestroy clears whatever is left.
 */
#include "hero/spark_spawner.h"

#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace fallwise {

namespace {
constexpr float kSparkDepth = -1;
constexpr float kTwoPi = 6.28318530718f;

void setLayerTree(fw::GameObject& go, int layer) {
  go.setLayer(layer);
  for (int i = 0; i < go.transform().childCount(); ++i) setLayerTree(go.transform().child(i)->gameObject(), layer);
}
}  // namespace

FW_REGISTER(SparkSpawner, fw::Component) {
  t.field("sparkTemplate", &SparkSpawner::sparkTemplate);
  t.field("minLifeTime", &SparkSpawner::minLifeTime);
  t.field("maxLifeTime", &SparkSpawner::maxLifeTime);
  t.field("maxForce", &SparkSpawner::maxForce);
  t.field("maxTorque", &SparkSpawner::maxTorque);
  t.field("sqVelocityToSpawn", &SparkSpawner::sqVelocityToSpawn);
}

FW_REGISTER(SparkGenCaller, fw::Component) { t.field("spawner", &SparkGenCaller::spawner); }

// Defined here because the header only forward-declares fw::Scene, and the unique_ptr needs the
// full type to destroy it.
SparkSpawner::SparkSpawner() = default;
SparkSpawner::~SparkSpawner() = default;

// A negative lookup result falls back to layer 0.
void SparkSpawner::awake() { particleLayer = std::max(0, fw::Layers::byName("DontShadowCast")); }

fw::GameObject* SparkSpawner::sparkOriginal() {
  if (!sparkTemplate.data()) return nullptr;
  // Built on first use and tried once: if the build yields nothing, later calls return null as
  // well.
  if (!originalScene_) {
    originalScene_ = std::make_unique<fw::Scene>("<sparks>");
    original_.reset(originalScene_->instantiate(sparkTemplate, fw::Vec3{}, 0));
  }
  return original_.get();
}

void SparkSpawner::spawn(fw::Vec3 source) {
  if (!sparkTemplate) return;
  const fw::Vec3 at{source.x, source.y, kSparkDepth};
  fw::GameObject* go = nullptr;
  if (sparkTemplate.data()) {
    fw::GameObject* original = sparkOriginal();
    go = original ? scene().instantiate(*original, at, 0) : nullptr;
    if (go) go->setName(original->name());  // named as a build of the template is
  } else {
    go = scene().instantiate(sparkTemplate, at, 0);
  }
  if (!go) return;
  setLayerTree(*go, particleLayer);
  Particle p;
  p.obj.reset(go);
  p.lifeTime = maxLifeTime;
  // This is a rate, not a time. With a range of 1 to 2, a spark fades out after 0.5 to 1 second,
  // while its object stays until lifeTime has run down from 2.
  p.dalpha = fw::Random::range(minLifeTime, maxLifeTime);
  p.aalpha = 1;
  p.rend.reset(go->getComponentInChildren<fw::SpriteRenderer>());
  if (auto* rb = go->getComponent<fw::Rigidbody>()) {
    rb->addTorque(fw::Random::range(-maxTorque, maxTorque));
    float strength = fw::Random::range(0.0f, maxForce);
    float angle = fw::Random::range(0.0f, kTwoPi);
    rb->addForce(fw::Vec2{std::cos(angle), std::sin(angle)} * strength);
    rb->setMass(1);
    rb->setGravityScale(1);
  }
  sparkles.push_back(p);
}

void SparkSpawner::update() {
  float dt = fw::Time::deltaTime();
  for (Particle& p : sparkles) {
    p.aalpha -= dt * p.dalpha;
    // Faded out, the colour stays what it was last set to.
    int alpha = alphaByte(p.aalpha);
    // alphaSet starts at -1, which alphaByte never returns, so the first update always sets the
    // colour.
    if (p.rend && alpha != p.alphaSet) {
      p.rend->material.setColor(fw::Color{1, 1, 1, float(alpha) / 255.0f});
      p.alphaSet = alpha;
    }
    p.lifeTime -= dt;
  }
  size_t gone = 0;
  // New sparks go to the back with the same starting life, so while maxLifeTime stays unchanged
  // the expired ones form a prefix and the scan can stop at the first live one.
  while (gone < sparkles.size() && sparkles[gone].lifeTime <= 0) {
    if (sparkles[gone].obj) fw::destroy(sparkles[gone].obj.get());
    ++gone;
  }
  if (gone) sparkles.erase(sparkles.begin(), sparkles.begin() + long(gone));
}

void SparkSpawner::onDestroy() {
  for (Particle& p : sparkles)
    if (p.obj) fw::destroy(p.obj.get());
  sparkles.clear();
}

void SparkGenCaller::onCollisionStay(const fw::Collision& c) {
  if (!spawner) return;
  fw::Vec2 v = c.relativeVelocity;
  // Compares squares to avoid a root: a threshold of 25 lets through a relative velocity of (3,
  // 4), which is speed 5.
  if (v.x * v.x + v.y * v.y < spawner->sqVelocityToSpawn) return;
  for (const fw::ContactPoint& p : c.contacts) spawner->spawn(fw::Vec3{p.point.x, p.point.y, 0});
}

}  // namespace fallwise
