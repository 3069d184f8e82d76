#pragma once
// Star fields: each StarSpawner is a polygon (its PolygonCollider) that the level's StarManager
// fills with copies of a star template at random places and sizes; every star blinks now and then
// when blinkChance is above 0 (each with its own period), shrinking to nothing over 0.1 s and
// coming back whole on the next frame.
//
// - About starDensity stars per unit of the polygon's bounding box are tried; those outside the
//   polygon (an even number of its edges crossed on the way from (100, 10000)) are dropped.
// - Stars are children of the manager's object, at the spawner's local coordinates; the spawner
//   object goes once it is filled.
// - Places, sizes and periods come from the manager's own stream (seeded from the game's seed and
//   the scene's name), never the game's.
// - Spawners that wake before the manager wait in the scene's queue; each is filled once.
#include <vector>

#include "core/manager_slot.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "platform/time/random.h"

namespace fallwise {

class StarSpawner;

class StarManager : public fw::Component {
  FW_COMPONENT(StarManager)
 public:
  struct Star {
    fw::Ref<fw::GameObject> star;
    float maxSize = 1, minSize = 0;
    float stableTime = 1, waitForBlink = 1;
    bool isBlink = false;
    // A blink under way: shrinking since blinkStart, then whole again on the next frame.
    bool blinking = false, shrinking = false;
    double blinkStart = 0;
  };

  fw::Prefab StarTemplate;
  float stableMinTime = 2, stableMaxTime = 6;
  float blinkChance = 0;
  std::vector<Star> stars;

  static StarManager* of(const fw::Scene& scene);
  static void AddSpawner(StarSpawner& s);
  void spawn(StarSpawner& sp);

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  static void blinkStep(Star& s);
  fw::RandomStream rng_;
};

class StarSpawner : public fw::Component {
  FW_COMPONENT(StarSpawner)
 public:
  float minScale = 0.05f, maxScale = 0.1f;
  float starDensity = 1;
  void awake() override;
};

// The marker on the star template.
class Star : public fw::Component {
  FW_COMPONENT(Star)
};

using StarManagerSlot = ManagerSlot<StarManager, StarSpawner>;

}  // namespace fallwise
