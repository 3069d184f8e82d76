#pragma once
// Base of every piece of game logic attached to a scene object.
//
// Lifecycle: awake() when created (or on the first activation when created inactive; scene
// loading and cloning call it only after the whole tree is built and every field is set),
// onEnable()/onDisable() as it becomes active and enabled or stops being so, start() before its
// first update(), update() every frame while active and enabled, onDestroy() when it goes.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/time/task.h"

namespace fw {

class GameObject;
class Transform;
class Scene;
struct TypeInfo;
class Collider;
struct Collision;
class Component;

namespace detail {
// A small number of its own for every type asked about, so per-type tables are plain arrays.
size_t newTypeSlot();
template <class T>
size_t typeSlot() {
  static const size_t slot = newTypeSlot();
  return slot;
}

// What one concrete component class is, by type slot of the types asked about (0 not yet known,
// 1 it is one, -1 it is not): a dynamic_cast made once per pair of classes.
struct CastTable {
  std::vector<int8_t> isA;
};
CastTable* castTableOf(const std::type_info& concrete);

template <class T>
T* componentAs(Component* c);
}  // namespace detail

// The optional hooks a component type overrides, learned from its class by FW_COMPONENT: the
// scene calls start() and update() only where they are defined, and physics events reach only
// the components that handle them.
namespace hooks {
enum : uint32_t {
  Start = 1u << 0,
  Update = 1u << 1,
  CollisionEnter = 1u << 2,
  CollisionStay = 1u << 3,
  CollisionExit = 1u << 4,
  TriggerEnter = 1u << 5,
  TriggerStay = 1u << 6,
  TriggerExit = 1u << 7,
  JointBreak = 1u << 8,
  All = (1u << 9) - 1,
  Physics = All & ~(Start | Update),
};
}  // namespace hooks

// What FW_COMPONENT reports: the hooks of the class it names. A class that does not name itself
// through FW_COMPONENT is taken to have every hook.
struct HookSet {
  uint32_t mask = hooks::All;
  const std::type_info* type = nullptr;
};

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  static const TypeInfo& staticType();
  virtual const TypeInfo& typeInfo() const;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Physics events, delivered after the step to the components of both the collider's object and
  // its body's object.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onJointBreak(float /*breakForce*/) {}

  // Timed tasks owned by this component.
  TaskHandle startTask(Task task);
  void stopAllTasks();

  template <class T> T* getComponent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  bool hasAwoken() const { return awoken_; }
  bool hasStarted() const { return started_; }
  // Order of creation within its scene (the order of Scene::allComponents()).
  uint64_t creationIndex() const { return creationIndex_; }
  // Which optional hooks this component's class overrides (hooks::...).
  uint32_t hooks() const { return hooks_; }
  virtual HookSet hookSet() const { return {}; }

 protected:
  // Engine facilities that keep their own list of some components (the draw list) follow this:
  // called with true when the component is attached enabled or becomes enabled, with false when
  // it is disabled or destroyed while enabled.
  virtual void onListed(bool /*listed*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  template <class T>
  friend T* detail::componentAs(Component* c);
  void setListed(bool listed) { onListed(listed); }
  GameObject* object_ = nullptr;
  detail::CastTable* casts_ = nullptr;  // of its concrete class; set as it is attached
  uint64_t creationIndex_ = 0;
  uint32_t hooks_ = hooks::All;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyNotified_ = false;
};

namespace detail {
// dynamic_cast<T*>(c) for a component in a scene, remembered per concrete class.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    CastTable* table = c->casts_;
    if (!table) return dynamic_cast<T*>(c);
    const size_t slot = typeSlot<T>();
    if (slot < table->isA.size() && table->isA[slot] != 0) return table->isA[slot] > 0 ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    if (slot >= table->isA.size()) table->isA.resize(slot + 1, 0);
    table->isA[slot] = t ? 1 : -1;
    return t;
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

// A hook of Component whose type is Sig. An alias, because clang reads "Sig ::fw::Component::*"
// as a name nested in Sig.
template <class Sig>
using ComponentHook = Sig Component::*;

// Whether T overrides the hook `fn` of Component (whose type is Sig of Component).
#define FW_HOOK_BIT(T, fn, bit, Sig) \
  (std::is_same_v<decltype(&T::fn), ::fw::ComponentHook<Sig>> ? 0u : uint32_t(::fw::hooks::bit))

// In the class body of every component type: FW_COMPONENT(MyType)
#define FW_COMPONENT(T)                                                                           \
 public:                                                                                          \
  static const ::fw::TypeInfo& staticType();                                                      \
  const ::fw::TypeInfo& typeInfo() const override;                                                \
  ::fw::HookSet hookSet() const override {                                                        \
    using Hook = void();                                                                          \
    using CollisionHook = void(const ::fw::Collision&);                                           \
    using TriggerHook = void(::fw::Collider&);                                                    \
    using BreakHook = void(float);                                                                \
    return {FW_HOOK_BIT(T, start, Start, Hook) | FW_HOOK_BIT(T, update, Update, Hook) |           \
                FW_HOOK_BIT(T, onCollisionEnter, CollisionEnter, CollisionHook) |                 \
                FW_HOOK_BIT(T, onCollisionStay, CollisionStay, CollisionHook) |                   \
                FW_HOOK_BIT(T, onCollisionExit, CollisionExit, CollisionHook) |                   \
                FW_HOOK_BIT(T, onTriggerEnter, TriggerEnter, TriggerHook) |                       \
                FW_HOOK_BIT(T, onTriggerStay, TriggerStay, TriggerHook) |                         \
                FW_HOOK_BIT(T, onTriggerExit, TriggerExit, TriggerHook) |                         \
                FW_HOOK_BIT(T, onJointBreak, JointBreak, BreakHook),                              \
            &typeid(T)};                                                                          \
  }                                                                                               \
                                                                                                  \
 private:

}  // namespace fw
