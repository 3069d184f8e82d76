#pragma once
// A chain of linked bodies. The children of the chain's root that have a rigid body are its cells,
// in child order; at set-up each is hinged to the one before it, and its two ends (green: the
// first cell, red: the last) are attached as the scene chose: to a body or the world, to an end
// of another chain, or to any other free end lying at the same spot. When one link breaks, the
// whole chain comes apart; at the level's full physics stop every cell freezes.
//
// Requests from other chains for one of this chain's ends, made before its own set-up has run,
// wait and are served at the end of that set-up, so the order chains wake in does not matter.
// A chain with a single cell uses it as both ends.
#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace fallwise {

class Chain : public fw::Component {
  FW_COMPONENT(Chain)
 public:
  enum class ConnectType : uint8_t { Fixed = 0, Hinge = 1, None = 2, ChainRed = 3, ChainGreen = 4 };

  // Tells its chain when a joint of its cell breaks.
  class Breaker : public fw::Component {
    FW_COMPONENT(Breaker)
   public:
    fw::Ref<Chain> parent;
    void onJointBreak(float breakForce) override;
  };

  // Squared distance under which two free ends are joined.
  static constexpr float minDSq = 0.1f;
  // A cell's hinge to the cell before it sits this far up its own local y.
  static constexpr float linkAnchorY = 0.2f;

  // Settings.
  fw::Ref<fw::GameObject> redDot, greenDot;  // editing markers, removed at set-up
  fw::Ref<fw::GameObject> connectGreen;      // a body (Fixed, Hinge) or another chain's root
  ConnectType greenType = ConnectType::None;
  fw::Ref<fw::GameObject> connectRed;
  ConnectType redType = ConnectType::None;
  float chainItemMass = 1;
  bool breakable = false;
  float breakForce = 0;

  // State.
  fw::Ref<fw::GameObject> greenCell, redCell;  // recorded at the end of set-up
  std::vector<fw::Ref<fw::GameObject>> waitForConnectG, waitForConnectR;
  bool broken = false;  // a link broke and the chain came apart

  // The free ends registered so far in this scene's level, in registration order.
  static std::vector<fw::Ref<fw::GameObject>>& freeChains(fw::Scene& scene);
  // Forgets them (the level manager, when it goes).
  static void clearFreeChains(fw::Scene& scene);
  // Registers a free end cell, first hinging it to the earliest registered end within minDSq.
  static void addFreeChain(fw::GameObject* cell);

  // Hang a foreign cell on this chain's green or red end, now or once set-up has run.
  void addChainOnGreen(fw::GameObject* cell);
  void addChainOnRed(fw::GameObject* cell);
  void addChainOn(fw::GameObject* selfCell, fw::GameObject* foreignCell);

  // A joint of one of the cells broke: every cell loses its joints and moves to "Stars". Once.
  void jointBreak();
  // Reached by name: loose cells left in place, the chain's root removed.
  void split();
  // At the full physics stop: no joints, every cell still and kinematic.
  void stopPhysics();

  void awake() override;

 private:
  void attachEnd(fw::GameObject* cell, ConnectType type, fw::GameObject* target);
  void addBreaker(fw::GameObject* cell);
  bool setUp_ = false;
};

}  // namespace fallwise

FW_ENUM(fallwise::Chain::ConnectType, Fixed, Hinge, None, ChainRed, ChainGreen)
