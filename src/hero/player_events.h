#pragma once
// The hero's events: the set of goo blobs glued to it, its death (torn into flying debris) and
// the exit animation.
#include <vector>

#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class Goo;

class PlayerEvents : public fw::Component {
  FW_COMPONENT(PlayerEvents)
 public:
  // Settings (hero templates).
  std::vector<fw::Ref<fw::GameObject>> corpceParts;  // set to the hero's body parts at start-up
  fw::Prefab sourcePref;                             // liquid emitter for bleeding debris
  fw::Prefab exitAnimPref;
  bool useBlood = false;

  // State.
  std::vector<fw::Ref<Goo>> activeGoo;  // the goo set, in order of gluing
  fw::Ref<Goo> lastAddedGoo;
  fw::Ref<fw::GameObject> exitAnim;
  bool exitPlayed = false;
  fw::TaskHandle moveWithRoutine;

  bool containGoo() const;
  Goo* getAnyGoo() const { return lastAddedGoo.get(); }
  void addGoo(Goo* g);
  void removeGoo(Goo* g);
  void removeAllGoo();
  void bang();
  void playExitAnim();

 private:
  bool holds(const Goo* g) const;
  fw::Task hideAfterExit();
  fw::Task moveWith();
};

}  // namespace fallwise
