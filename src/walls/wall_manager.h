#pragma once
// Decorated walls. A level is laid out with plain placeholder blocks, each marked with a
// WallSkinObj saying what shape it is; the level's WallManager swaps every marked placeholder for
// a randomly chosen piece of that shape from its zone's pack, in the placeholder's place, turn,
// scale and layer, under the placeholder's name and parent. Animated pieces (a SkeletonAnimation on the
// piece's first child, with "defolt", "blink" and an "end" event at the end of "blink") idle on
// "defolt"; 2 to 5 s after each blink ends one of them, chosen at random, blinks.
//
// - Placeholders may wake before or after the manager: each is replaced exactly once.
// - A Unical wall is never replaced; only its marker goes (its animation and platform start).
// - A placeholder with a MovingPlatform hands a copy of it (every field) to the piece and starts
//   it, and never gets a piece whose own object is animated. An outline piece without animation
//   gets no platform.
// - A kind whose list is empty logs "KIND {kind}, LIGHT {True|False}" and keeps its placeholder
//   as it is (marker removed).
// - Choices and blink pauses draw from the manager's own stream, seeded from the game's seed and
//   the scene's name: a level looks the same on every replay and the game's own random sequence
//   is untouched.
// - Piece templates carry the placeholder's collider (a 1 x 1 box, scaled like it), so the walls
//   stand exactly where the layout put them.
#include <array>
#include <string>
#include <vector>

#include "core/manager_slot.h"
#include "platform/scene/component.h"
#include "platform/scene/prefab.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "platform/time/random.h"

namespace fw {
class SkeletonAnimation;
}

namespace fallwise {

class WallSkinObj;

class WallManager : public fw::Component {
  FW_COMPONENT(WallManager)
 public:
  enum class Kind { OneBlock = 0, BigBlock = 1, HBlock = 2, VBlock = 3, Unical = 4 };

  // One zone's art: template lists by shape and variant (there is no plain vertical set).
  struct Pack {
    std::vector<fw::Prefab> oneBlock, oneBlockLight;
    std::vector<fw::Prefab> bigBlock, bigBlockLight;
    std::vector<fw::Prefab> hBlock, hBlockLight;
    std::vector<fw::Prefab> vBlockLight;
    std::vector<fw::Prefab> OLOneBlock, OLhBlock;
  };

  int zoneType = 0;
  std::vector<Pack> packs;

  // Filled at start-up from packs[zoneType], by kind 0..3.
  std::array<std::vector<fw::Prefab>, 4> samples, samplesLight, samplesOut;
  std::vector<fw::Ref<fw::SkeletonAnimation>> animWalls;

  // The scene's live manager, or none.
  static WallManager* of(const fw::Scene& scene);
  // Every WallSkinObj calls this when it wakes: replaced at once with a live manager, queued
  // until one wakes otherwise.
  static void addWall(WallSkinObj& obj);

  void replaceWall(WallSkinObj* obj);
  void initAnimWall(fw::SkeletonAnimation* anim);

  void awake() override;
  void onDestroy() override;

 private:
  fw::Task blinkAfterPause();
  void scheduleBlink();
  const std::vector<fw::Prefab>* listFor(const WallSkinObj& obj, float& rotation, fw::Vec3& scale) const;
  fw::RandomStream rng_;
};

// The marker on a placeholder wall.
class WallSkinObj : public fw::Component {
  FW_COMPONENT(WallSkinObj)
 public:
  WallManager::Kind kind = WallManager::Kind::OneBlock;
  bool hasLight = false;
  bool isOutLine = false;

  void awake() override;
};

// Where a scene keeps its wall manager and the wall skins that woke before it.
using WallManagerSlot = ManagerSlot<WallManager, WallSkinObj>;

}  // namespace fallwise

FW_ENUM(fallwise::WallManager::Kind, OneBlock, BigBlock, HBlock, VBlock, Unical)
FW_DECLARE_RECORD(fallwise::WallManager::Pack)
