#pragma once
// Base of a level's state saver: one per resumable level, on the level manager's object.
//
// - saveState() runs when the hero collects a data disk (LevelManager::dataDiskFound): it makes a
//   new record of its own kind (a LocalSettings::LevelSave subclass named by saverName()) and
//   puts it in localSettings().levelSave, replacing any earlier one. The record lives in memory
//   only; the checkpoint's lifetime is the level manager's and the loading screen's business.
// - loadState() runs once the hero is in place and the level has applied its start gravity (one
//   frame after the hero arrives), and only when the checkpoint is of this saver's kind
//   (ownSave<T>() answers it). It hides the disk first so the restored level does not offer it
//   again, then puts the level back, gravity last through LevelManager::changeGravity.
#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"
#include "progress/local_settings.h"

namespace fallwise {

class LevelManager;
class PlayerDoll;

class SaverBoss : public fw::Component {
  FW_COMPONENT(SaverBoss)
 public:
  // Settings: the level's data disk (taken away by a restore).
  fw::Ref<fw::GameObject> disk;
  // The hero, once it is in place.
  fw::Ref<PlayerDoll> doll;

  virtual void saveState() = 0;
  virtual void loadState() = 0;
  // The name the saver's records carry ("boss1", "boss2", "conveer").
  virtual const char* saverName() const = 0;

  void awake() override;

 protected:
  // The checkpoint when it was written by this kind of saver, else none.
  template <class S>
  std::shared_ptr<S> ownSave() const {
    const auto& save = localSettings().levelSave;
    if (!save || save->levelName != saverName()) return nullptr;
    return std::dynamic_pointer_cast<S>(save);
  }
  // A new record of this saver's kind, already the checkpoint; the caller fills it in.
  template <class S>
  std::shared_ptr<S> newSave() const {
    auto save = std::make_shared<S>();
    save->levelName = saverName();
    localSettings().levelSave = save;
    return save;
  }

  LevelManager* manager() const;
  fw::GameObject* hero() const;        // the hero's root object, none before it exists
  fw::Vec3 heroPosition() const;       // its world position (origin without a hero)
  void placeHero(fw::Vec3 at) const;   // moves the whole hero, every body part with it

 private:
  fw::Task init();
};

}  // namespace fallwise
