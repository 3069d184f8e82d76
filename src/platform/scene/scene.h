#pragma once
// A scene owns a tree of scene objects, their frame ticks, the timed tasks of their components,
// and per-scene facilities (the physics world and the like) as services.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/time/task.h"

namespace fw {

class Prefab;


// A facility that lives as long as one scene (created on first use).
class SceneService {
 public:
  virtual ~SceneService() = default;
};

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The running scene (the one the engine ticks), or null.
  static Scene* current();
  static void setCurrent(Scene* s);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // An empty object at the origin; awake() of components added later runs as they are added.
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  const std::vector<Transform*>& roots() const { return roots_; }

  // "A/B/C" from a root; a name without '/' is also searched at any depth (active objects first).
  GameObject* find(std::string_view path) const;
  GameObject* findByInstanceId(int id) const;

  // In creation order. The components of each type asked for are kept as they come and go, so
  // asking every frame costs only the matches.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Component* c : ofType<T>())
      if (c->isAlive() && (includeInactive || c->gameObject().activeInHierarchy())) return detail::componentAs<T>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : ofType<T>())
      if (c->isAlive() && (includeInactive || c->gameObject().activeInHierarchy())) out.push_back(detail::componentAs<T>(c));
    return out;
  }

  // Destroy now (gone at once; memory freed at the end of the frame) or after `delay` seconds of
  // game time.
  void destroy(GameObject* go, float delay = 0);
  void destroy(Component* c, float delay = 0);

  // Clone a stored template, or a live object, at a world pose.
  GameObject* instantiate(const Prefab& prefab, Vec3 position, float rotation, Transform* parent = nullptr);
  GameObject* instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject* instantiate(const GameObject& original, Vec3 position, float rotation, Transform* parent = nullptr);
  // The same, with `prepare` run on the clone after it is placed and before anything in it wakes
  // (a scale or layer set there is what its colliders are first built with).
  GameObject* instantiate(const Prefab& prefab, Vec3 position, float rotation,
                          const std::function<void(GameObject&)>& prepare, Transform* parent = nullptr);

  TaskScheduler& tasks() { return tasks_; }

  template <class T>
  T& service() {
    const size_t slot = detail::typeSlot<T>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T&>(*serviceSlots_[slot]);
    auto it = services_.find(typeid(T));
    if (it == services_.end()) it = services_.emplace(typeid(T), std::make_unique<T>(*this)).first;
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = it->second.get();
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* findService() const {
    const size_t slot = detail::typeSlot<T>();
    return slot < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[slot]) : nullptr;
  }

  // Frame phases, in the engine's order.
  void updateAll();       // start() where due, then update()
  void runTasks() { tasks_.runDue(); }
  void flushDestroyed();  // due delayed destroys, then onDestroy and freeing
  void runEndOfFrame() { tasks_.runEndOfFrame(); }

  // Wakes what a loader or a clone built: awake() and onEnable() in tree order.
  void wake(GameObject& root);
  // Loading builds objects without waking them; while set, new components wait for wake().
  void setDeferAwake(bool d) { deferAwake_ = d; }
  bool defersAwake() const { return deferAwake_; }

  size_t objectCount() const { return objects_.size(); }
  const std::vector<Component*>& allComponents() const { return components_; }
  // Changes whenever a component is added to the scene or a destroyed one is freed.
  uint64_t componentsVersion() const { return componentsVersion_; }
  // Changes whenever a component of the scene is destroyed (from that moment, not when it is freed).
  uint64_t deathCount() const { return deathCount_; }

  // Called by the object model; not for game code.
  void registerComponent(Component* c);
  void onActiveChanged(GameObject& go, bool wasActive);
  void addRoot(Transform* t);
  void removeRoot(Transform* t);
  void tryAwake(Component& c);

 private:
  // A clone of a live object, built and re-pointed but not yet placed or woken.
  GameObject* cloneUnwoken(const GameObject& original, Transform* parent);
  void markDestroyed(GameObject& go);
  // Removes from `list` the entries of `gone`, both in the order of their keys.
  template <class List, class Gone, class ListKey, class GoneKey>
  static void removeInOrder(List& list, const std::vector<Gone*>& gone, ListKey listKey, GoneKey goneKey);
  void finalize(Component& c);

  std::string name_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
  std::vector<SceneService*> serviceSlots_;  // the same, by type slot
  TaskScheduler tasks_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Component*> components_;
  // The components of each type searched for so far, kept up to date as components come and go.
  struct TypeMatches {
    bool (*matches)(const Component*) = nullptr;
    std::vector<Component*> items;
  };
  mutable std::vector<std::unique_ptr<TypeMatches>> byType_;  // by type slot; null: never asked
  template <class T>
  const std::vector<Component*>& ofType() const {
    const size_t slot = detail::typeSlot<T>();
    if (slot >= byType_.size()) byType_.resize(slot + 1);
    if (!byType_[slot]) byType_[slot] = std::make_unique<TypeMatches>();
    TypeMatches& m = *byType_[slot];
    if (!m.matches) {
      m.matches = [](const Component* c) { return detail::componentAs<T>(const_cast<Component*>(c)) != nullptr; };
      for (Component* c : components_)
        if (m.matches(c)) m.items.push_back(c);
    }
    return m.items;
  }
  std::vector<Component*> ticking_;  // those with start() or update(), in creation order
  uint64_t componentsVersion_ = 0;
  uint64_t deathCount_ = 0;
  std::vector<Component*> dyingComponents_;
  struct Delayed {
    double at;
    Ref<GameObject> go;
    Ref<Component> comp;
  };
  std::vector<Delayed> delayed_;
  uint64_t nextCreationIndex_ = 1;
  bool anyDead_ = false;
  bool objectsGone_ = false;          // some object destroyed since the last sweep
  std::vector<GameObject*> losing_;  // objects whose components are being freed (scratch)
  std::vector<Component*> freed_;    // components being freed (scratch)
  std::vector<Component*> spareBatch_;  // a batch's buffer, kept for the next one
  std::vector<GameObject*> dyingObjects_;  // destroyed since the last sweep
  bool deferAwake_ = false;
  bool tearingDown_ = false;
};

// Shorthands on the object's own scene.
void destroy(GameObject* go, float delay = 0);
void destroy(Component* c, float delay = 0);

}  // namespace fw
