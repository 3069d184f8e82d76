/*
 * Spawners pass their polygon to the scene's star manager, which scatters template copies inside
 * it and keeps a record for each. The spawner and its object are then destroyed, so the records
 * are what drives the stars. Each frame update counts down the waits of resting stars and steps
 * the blinks under way, all from the manager's own random stream.
 */
#include "effects/stars.h"

#include <algorithm>

#include "core/screen_utils.h"
#include "effects/scenery.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(StarManager, fw::Component) {
  t.field("StarTemplate", &StarManager::StarTemplate);
  t.field("stableMinTime", &StarManager::stableMinTime);
  t.field("stableMaxTime", &StarManager::stableMaxTime);
  t.field("blinkChance", &StarManager::blinkChance);
}

FW_REGISTER(StarSpawner, fw::Component) {
  t.field("minScale", &StarSpawner::minScale);
  t.field("maxScale", &StarSpawner::maxScale);
  t.field("starDensity", &StarSpawner::starDensity);
}

FW_REGISTER(Star, fw::Component) {}

StarManager* StarManager::of(const fw::Scene& scene) {
  return StarManagerSlot::of(scene);
}

void StarManager::AddSpawner(StarSpawner& s) {
  StarManagerSlot::add(s, [](StarManager& m, StarSpawner* sp) { m.spawn(*sp); });
}

void StarManager::awake() {
  rng_.seed(sceneSeed(scene(), 0xc2b2ae3d27d4eb4full));
  StarManagerSlot::claim(*this, [](StarManager& m, StarSpawner* sp) {
    if (sp) m.spawn(*sp);
  });
}

void StarManager::onDestroy() {
  StarManagerSlot::release(*this);
}

void StarManager::spawn(StarSpawner& sp) {
  if (!sp.isAlive()) return;
  fw::GameObject& host = sp.gameObject();
  fw::Vec3 lp = host.transform().localPosition();
  std::vector<fw::Vec2> outline;
  if (auto* poly = host.getComponent<fw::PolygonCollider>())
    for (fw::Vec2 p : poly->points) outline.push_back({p.x + lp.x, p.y + lp.y});
  if (outline.size() >= 3) {
    outline.push_back(outline.front());
    // The box starts at the host's own place, so a polygon drawn away from it gets a larger box
    // and more tries.
    float minX = lp.x, maxX = lp.x, minY = lp.y, maxY = lp.y;
    for (fw::Vec2 p : outline) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    // Tries, not stars: density 1 on a 4 by 3 box gives 12, and a triangle filling half of it
    // keeps about 6. Fractions are cut, so 0.6 gives none.
    int count = int(sp.starDensity * (maxX - minX) * (maxY - minY));
    const fw::Vec2 far{100, 10000};
    for (int i = 0; i < count; ++i) {
      // Braces fix the order of the draws, x before y. Adding or reordering draws changes the
      // field that a given seed produces.
      fw::Vec2 p{rng_.range(minX, maxX), rng_.range(minY, maxY)};
      int crossings = 0;
      for (size_t k = 0; k + 1 < outline.size(); ++k)
        if (Utils::doesLinesCross(far, p, outline[k], outline[k + 1])) ++crossings;
      if (crossings % 2 == 0) continue;
      float s = rng_.range(sp.minScale, sp.maxScale);
      fw::GameObject* go = StarTemplate ? scene().instantiate(StarTemplate, &transform()) : nullptr;
      // Without a template there is nothing to place, so the loop ends; the spawner is still
      // removed below.
      if (!go) break;
      go->transform().setLocalPosition({p.x, p.y, 0});
      go->transform().setLocalScale({s, s, 1});
      Star st;
      st.star = go;
      st.maxSize = s;
      st.minSize = 0;
      // blinkChance acts as a switch here: any value above 0 makes the star blink.
      st.isBlink = blinkChance > 0;
      st.stableTime = rng_.range(stableMinTime, stableMaxTime);
      // A random part of the period, so that the stars do not blink together at the start.
      st.waitForBlink = rng_.range(0.0f, st.stableTime);
      stars.push_back(st);
    }
  }
  fw::destroy(&sp);
  fw::destroy(&host);
}

// Blinks are stepped here rather than as tasks: a field of stars started a task per blink.
void StarManager::update() {
  const float dt = fw::Time::deltaTime();
  for (Star& s : stars) {
    if (s.blinking) {
      blinkStep(s);
      continue;
    }
    if (!s.isBlink) continue;
    s.waitForBlink -= dt;
    if (s.waitForBlink < 0) {
      s.isBlink = false;
      s.blinking = s.shrinking = true;
      s.blinkStart = fw::Time::time();
      blinkStep(s);
    }
  }
}

void StarManager::blinkStep(Star& s) {
  fw::GameObject* go = s.star.get();
  if (!go) {
    // isBlink was cleared when the blink began, so update skips this record from now on.
    s.blinking = false;
    return;
  }
  float p = float((fw::Time::time() - s.blinkStart) / 0.1);
  // Held just past 1 so that the test below ends the shrink. blinkStart is not reset, so p is
  // still past 1 on the next frame and the star returns at full size in one step.
  if (p > 1) p = 1.001f;
  if (s.shrinking) {
    float k = s.maxSize + (s.minSize - s.maxSize) * p;
    go->transform().setLocalScale({k, k, 1});
    if (p >= 1) s.shrinking = false;
    return;
  }
  float k = s.minSize + (s.maxSize - s.minSize) * p;
  go->transform().setLocalScale({k, k, 1});
  s.isBlink = true;
  s.waitForBlink = s.stableTime;
  s.blinking = false;
}

void StarSpawner::awake() { StarManager::AddSpawner(*this); }

}  // namespace fallwise
