/*
 * Builds objects, attaches components and keeps active and enabled state in step with the hooks
 * that components receive. A new component goes through attach(), which links it to its object,
 * registers it with the scene and then lets the scene wake it. Active state is cached per object
 * against a shared epoch, so after a change in the tree an object works out its answer again when
 * next asked. Layer names live in one process-wide table that fills as names are looked up.
 */
#include "platform/scene/game_object.h"

#include <array>
#include <typeindex>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"

namespace fw {

// Components of one concrete type share a table, made on first request. The pointer can be kept
// because unordered_map does not move its elements when it rehashes.
detail::CastTable* detail::castTableOf(const std::type_info& concrete) {
  static std::unordered_map<std::type_index, CastTable> tables;
  return &tables[std::type_index(concrete)];
}

namespace {
int gNextId = 1;
uint64_t gComponentsVersion = 0;
}  // namespace

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), id_(gNextId++), transform_(*this),
      componentsVersion_(++gComponentsVersion) {}

void GameObject::componentsChanged() { componentsVersion_ = ++gComponentsVersion; }

GameObject::~GameObject() = default;

// Ancestors count by activeSelf_ alone; only this object's own destroyed_ is looked at.
// Scene::markDestroyed() depends on that to learn whether a child of a just destroyed object had
// been active.
bool GameObject::computeActive() const {
  bool active = !destroyed_;
  for (const Transform* t = &transform_; active && t; t = t->parent())
    if (!t->gameObject().activeSelf_) active = false;
  activeCached_ = active;
  activeEpoch_ = detail::gHierarchyEpoch;
  return active;
}

void GameObject::setActive(bool a) {
  if (a == activeSelf_ || destroyed_) return;
  // Read before the flag changes, since the scene compares it with the state afterwards and acts
  // only on a difference.
  bool was = activeInHierarchy();
  activeSelf_ = a;
  detail::hierarchyChanged();
  scene_->onActiveChanged(*this, was);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->casts_ = detail::castTableOf(typeid(*raw));
  components_.push_back(std::move(c));
  componentsChanged();
  scene_->registerComponent(raw);
  if (destroyed_) {  // goes with its object (freed at the end of the frame), never woken
    scene_->destroy(raw);
    return;
  }
  if (raw->enabled_) raw->setListed(true);
  // awake() and onEnable() may run inside this call, so values a caller sets on the returned
  // component come after them.
  scene_->tryAwake(*raw);
}

Component* GameObject::addComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::find(typeName);
  if (!t || !t->create) return nullptr;
  auto c = t->create();
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

int GameObject::sendMessage(std::string_view name, const MessageArg& arg) {
  int n = 0;
  // Receivers may add or remove components; walk a snapshot of live refs.
  std::vector<Ref<Component>> snapshot;
  for (auto& c : components_) snapshot.emplace_back(c.get());
  for (auto& r : snapshot) {
    Component* c = r.get();
    if (!c) continue;
    if (const MessageInfo* m = c->typeInfo().findMessage(name)) {
      try {
        m->call(c, arg);
      } catch (const std::exception& e) {
        Log::error(fw::format("message {0} on {1} failed: {2}", name, name_, e.what()));
      }
      ++n;
    }
  }
  return n;
}

GameObject* GameObject::find(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->gameObject() : nullptr;
}

const std::string& GameObject::layerName() const { return Layers::name(layer_); }
void GameObject::setLayerName(std::string_view n) {
  int l = Layers::byName(n);
  if (l >= 0) layer_ = l;
}

// ---- Component ----

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

bool Component::isActiveAndEnabled() const { return isAlive() && enabled_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (isAlive() && object_) setListed(e);
  // A component not yet awake only keeps the flag; Scene::tryAwake() sends onEnable() later if it
  // is still set.
  if (!isAlive() || !awoken_ || !object_->activeInHierarchy()) return;
  if (e && !enabledNotified_) {
    // Set before the hook runs, so onEnable() may itself call setEnabled(false) and get one
    // matching onDisable().
    enabledNotified_ = true;
    onEnable();
  } else if (!e && enabledNotified_) {
    enabledNotified_ = false;
    onDisable();
  }
}

TaskHandle Component::startTask(Task task) { return object_->scene().tasks().start(std::move(task), this); }

void Component::stopAllTasks() { object_->scene().tasks().stopOwnedBy(this); }

// ---- Layers ----

namespace {
std::array<std::string, 32>& layerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::byName(std::string_view name) {
  auto& names = layerNames();
  for (int i = 0; i < 32; ++i)
    if (names[size_t(i)] == name) return i;
  for (int i = 1; i < 32; ++i)
    if (names[size_t(i)].empty()) {
      names[size_t(i)] = std::string(name);
      return i;
    }
  return -1;
}

const std::string& Layers::name(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= 32) return none;
  return layerNames()[size_t(layer)];
}

// Unknown names are registered here too. With "Default" at 0 and another name at 3 the mask is 1 |
// 8 = 9; a name that finds the table full adds no bit.
uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = byName(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace fw
