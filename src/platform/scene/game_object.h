#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include "platform/scene/value.h"

namespace fw {

class Scene;

namespace detail {
// Changes whenever any object's place in the tree, name, active flag or destroyed state changes,
// so what depends only on those (activeInHierarchy(), a path looked up) can be kept between such
// changes. Never 0.
inline uint64_t gHierarchyEpoch = 1;
inline void hierarchyChanged() { ++gHierarchyEpoch; }
}  // namespace detail

class GameObject : public Tracked {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) {
    name_ = std::move(n);
    detail::hierarchyChanged();
  }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  const std::string& layerName() const;
  void setLayerName(std::string_view name);
  int instanceId() const { return id_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const {
    return activeEpoch_ == detail::gHierarchyEpoch ? activeCached_ : computeActive();
  }
  void setActive(bool active);
  // For builders, before anything is awake: sets the flag without notifications.
  void initActive(bool active) {
    activeSelf_ = active;
    detail::hierarchyChanged();
  }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  template <class T>
  T* addComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // By registered type name; null when the name is unknown.
  Component* addComponent(std::string_view typeName);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (c->isAlive())
        if (auto* t = detail::componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->isAlive())
        if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // A value no other state of any object's component list has had: it changes when a component
  // is added here or a destroyed one is freed (facilities cache per-object lists against it).
  uint64_t componentsVersion() const { return componentsVersion_; }

  // Calls the operation registered under `name` on every component that has one; answers how
  // many received it.
  int sendMessage(std::string_view name, const MessageArg& arg = {});

  // A direct child by name or a path below this object.
  GameObject* find(std::string_view path) const;

 private:
  friend class Scene;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void componentsChanged();
  bool computeActive() const;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children())
      ch->gameObject().collectInChildren<T>(out, includeInactive);
  }

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int id_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  mutable bool activeCached_ = false;
  mutable uint64_t activeEpoch_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t componentsVersion_;
};

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const {
  return object_->getComponentInChildren<T>(inc);
}
template <class T> T* Component::getComponentInParent() const { return object_->getComponentInParent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return object_->getComponents<T>(); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
  return object_->getComponentsInChildren<T>(inc);
}

// Layers by name: a fixed table of up to 32 names, index 0 is "Default".
class Layers {
 public:
  static int byName(std::string_view name);  // registers unknown names; -1 when full
  static const std::string& name(int layer);
  static uint32_t mask(std::initializer_list<std::string_view> names);
};

}  // namespace fw
