/*
 * Puffs hand themselves to the scene's manager as they wake, directly or through the slot's queue.
 * The manager turns each into a Cloud record, poses it once and destroys the marker, leaving the
 * sprite. From then on update advances the records, and pose derives place, size and alpha from
 * progress alone.
 */
#include "effects/smoke.h"

#include <cmath>

#include "effects/scenery.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(SmokeManager, fw::Component) { t.field("stop", &SmokeManager::stop); }

FW_REGISTER(SmokeCloud, fw::Component) { t.field("moveKind", &SmokeCloud::moveKind); }

SmokeManager* SmokeManager::of(const fw::Scene& scene) {
  return SmokeManagerSlot::of(scene);
}

void SmokeManager::addCloud(SmokeCloud& cld) {
  SmokeManagerSlot::add(cld, [](SmokeManager& m, SmokeCloud* c) { m.initCloud(*c); });
}

void SmokeManager::awake() {
  rng_.seed(sceneSeed(scene(), 0x9e3779b97f4a7c15ull));
  SmokeManagerSlot::claim(*this, [](SmokeManager& m, SmokeCloud* c) {
    if (c) m.initCloud(*c);
  });
}

void SmokeManager::onDestroy() {
  SmokeManagerSlot::release(*this);
}

void SmokeManager::initCloud(SmokeCloud& cld) {
  if (!cld.isAlive()) return;
  Cloud c;
  fw::GameObject& go = cld.gameObject();
  c.face = &go;
  c.midPos = go.transform().localPosition();
  c.speed = rng_.range(0.4f, 0.7f);
  c.mat = go.getComponent<fw::SpriteRenderer>();
  c.progress = rng_.range(0.0f, 0.99f);
  c.startPos = c.midPos + fw::Vec3(-1, -0.2f, 0);
  c.endPos = c.midPos + fw::Vec3(0.2f, 1, 0);
  // Only the x scale is read, and pose writes it to both axes. A RightBottom puff of scale 2 goes
  // from 2.4 to 1.6.
  float s = go.transform().localScale().x;
  bool shrinks = cld.moveKind == MoveKind::RightBottom;
  c.startScale = s * (shrinks ? 1.2f : 0.8f);
  c.endScale = s * (shrinks ? 0.8f : 1.2f);
  movable.push_back(c);
  // Posed at once, so the puff is right before the first update, or with stop already set.
  pose(movable.back());
  fw::destroy(&cld);
}

void SmokeManager::pose(Cloud& c) {
  fw::GameObject* face = c.face.get();
  if (!face) return;
  float t = c.progress;
  fw::Vec3 a = c.startPos + (c.midPos - c.startPos) * t;
  fw::Vec3 b = c.midPos + (c.endPos - c.midPos) * t;
  // midPos is a control point that the puff bends toward: at t 0.5, a is (-0.5, -0.1) and b (0.1,
  // 0.5) from it, so the puff sits at (-0.2, 0.2).
  face->transform().setLocalPosition(a + (b - a) * t);
  float s = c.startScale + t * (c.endScale - c.startScale);
  face->transform().setLocalScale({s, s, 1});
  if (fw::SpriteRenderer* r = c.mat.get()) r->material.setColor({1, 1, 1, (0.5f - std::fabs(t - 0.5f)) * 2});
}

void SmokeManager::update() {
  if (stop) return;
  const float dt = fw::Time::deltaTime();
  for (Cloud& c : movable) {
    c.progress += dt * c.speed;
    // Keeps the overshoot, so 1.3 goes on from 0.3.
    if (c.progress > 1) c.progress -= std::floor(c.progress);
    pose(c);
  }
}

void SmokeCloud::awake() { SmokeManager::addCloud(*this); }

}  // namespace fallwise
