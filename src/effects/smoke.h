#pragma once
// Drifting smoke: puff sprites marked with a SmokeCloud drift along a short curve, growing or
// shrinking, fading in and out, for ever; the level's SmokeManager (on the level manager's object)
// moves them all and is stopped by the win.
//
// - Each puff's path is a quadratic Bezier through its place: from (-1, -0.2) to (+0.2, +1) around
//   it, in its parent's units; at progress t its alpha is (0.5 - |t - 0.5|) x 2, so it is unseen
//   at both ends and whole half-way. LeftTop puffs grow from 0.8 to 1.2 times their scale,
//   RightBottom ones shrink from 1.2 to 0.8.
// - Speeds (0.4 to 0.7 of the path a second) and starting points are drawn from the manager's own
//   stream (seeded from the game's seed and the scene's name), never the game's.
// - Puffs that wake before the manager wait in the scene's queue; each is animated exactly once.
// - With stop set, every puff freezes where it is.
#include <vector>

#include "core/manager_slot.h"
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "platform/time/random.h"

namespace fw {
class SpriteRenderer;
}

namespace fallwise {

class SmokeCloud;

class SmokeManager : public fw::Component {
  FW_COMPONENT(SmokeManager)
 public:
  enum class MoveKind { LeftTop = 0, RightBottom = 1 };

  struct Cloud {
    float progress = 0;
    fw::Ref<fw::GameObject> face;
    fw::Vec3 startPos, midPos, endPos;
    float speed = 0;
    fw::Ref<fw::SpriteRenderer> mat;  // the puff's own renderer, whose material colour fades
    float startScale = 1, endScale = 1;
  };

  bool stop = false;
  std::vector<Cloud> movable;

  static SmokeManager* of(const fw::Scene& scene);
  static void addCloud(SmokeCloud& cld);
  void initCloud(SmokeCloud& cld);
  // Puts a puff where its progress says (exposed for tests).
  static void pose(Cloud& c);

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  fw::RandomStream rng_;
};

// The marker on a puff sprite.
class SmokeCloud : public fw::Component {
  FW_COMPONENT(SmokeCloud)
 public:
  SmokeManager::MoveKind moveKind = SmokeManager::MoveKind::LeftTop;
  void awake() override;
};

using SmokeManagerSlot = ManagerSlot<SmokeManager, SmokeCloud>;

}  // namespace fallwise

FW_ENUM(fallwise::SmokeManager::MoveKind, LeftTop, RightBottom)
