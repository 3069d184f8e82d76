#pragma once
// A scene's one manager of a kind and the items that woke before it: an item goes to the
// manager at once when there is one, else waits in the slot until the manager wakes.
#include <vector>

#include "platform/scene/scene.h"

namespace fallwise {

template <class Manager, class Item>
struct ManagerSlot : fw::SceneService {
  explicit ManagerSlot(fw::Scene&) {}
  fw::Ref<Manager> instance;
  std::vector<fw::Ref<Item>> waiting;

  static Manager* of(const fw::Scene& scene) {
    auto* slot = scene.template findService<ManagerSlot>();
    return slot ? slot->instance.get() : nullptr;
  }
  // Hands `item` to the scene's manager now, or keeps it for the manager's wake.
  template <class Take>
  static void add(Item& item, Take take) {
    ManagerSlot& slot = item.scene().template service<ManagerSlot>();
    if (Manager* m = slot.instance.get()) take(*m, &item);
    else slot.waiting.emplace_back(&item);
  }
  // `m` becomes the scene's manager and takes every item that waited (one since gone as null).
  template <class Take>
  static void claim(Manager& m, Take take) {
    ManagerSlot& slot = m.scene().template service<ManagerSlot>();
    slot.instance = &m;
    auto queued = std::move(slot.waiting);
    slot.waiting.clear();
    for (auto& i : queued) take(m, i.get());
  }
  static void release(Manager& m) {
    if (auto* slot = m.scene().template findService<ManagerSlot>())
      if (slot->instance.get() == &m) slot->instance.reset();
  }
};

}  // namespace fallwise
