/*
 * Owns a scene's objects and takes their components through waking, per-frame updates and
 * destruction. registerComponent() enters a component in the scene's lists, tryAwake() or wake()
 * sends its first hooks, and updateAll() runs start() and update(). Destroying takes two steps:
 * destroy() marks things gone and queues them, and flushDestroyed() later sends the last hooks and
 * frees the memory, so pointers held by a running loop stay good until then. The lists stay sorted
 * by creation index or object id, which removeInOrder() needs.
 */
#include "platform/scene/scene.h"
#include "platform/scene/guarded_call.h"

#include <algorithm>
#include <atomic>

#include "platform/log/log.h"
#include "platform/scene/type_info.h"
#include "platform/time/time.h"

namespace fw {

namespace {
Scene* gCurrent = nullptr;

}  // namespace

size_t detail::newTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

Scene* Scene::current() { return gCurrent; }
void Scene::setCurrent(Scene* s) { gCurrent = s; }

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  tearingDown_ = true;
  tasks_.stopAll();
  std::vector<Transform*> roots = roots_;
  for (Transform* r : roots) markDestroyed(r->gameObject());
  // Runs the last hooks while the objects still exist and this scene can still be the current one,
  // so it has to come before the lists are cleared.
  flushDestroyed();
  objects_.clear();
  components_.clear();
  byType_.clear();
  ticking_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
  } else {
    roots_.push_back(&raw->transform_);
  }
  return raw;
}

void Scene::addRoot(Transform* t) { roots_.push_back(t); }
void Scene::removeRoot(Transform* t) { std::erase(roots_, t); }

// A path is tried under each root with its first name, so "A/B" is found even if only the second A
// has a B. A bare name takes a root first, even an inactive one, then an active object anywhere,
// and last an inactive one.
GameObject* Scene::find(std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* r : roots_)
    if (r->gameObject().name() == first) {
      if (slash == std::string_view::npos) return &r->gameObject();
      if (GameObject* g = r->gameObject().find(path.substr(slash + 1))) return g;
    }
  if (slash != std::string_view::npos) return nullptr;
  GameObject* inactive = nullptr;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name() == path) {
      if (o->activeInHierarchy()) return o.get();
      if (!inactive) inactive = o.get();
    }
  return inactive;
}

GameObject* Scene::findByInstanceId(int id) const {
  for (auto& o : objects_)
    if (o->instanceId() == id && !o->destroyed_) return o.get();
  return nullptr;
}

void Scene::registerComponent(Component* c) {
  // Counts up with each registration, which keeps the lists appended to below sorted by it for
  // removeInOrder().
  c->creationIndex_ = nextCreationIndex_++;
  HookSet h = c->hookSet();
  // A mask made for another type, such as a base class, could leave out hooks this one defines, so
  // all are assumed then.
  c->hooks_ = h.type && *h.type == typeid(*c) ? h.mask : uint32_t(hooks::All);
  components_.push_back(c);
  for (auto& m : byType_)
    if (m && m->matches(c)) m->items.push_back(c);
  if (c->hooks_ & (hooks::Start | hooks::Update)) ticking_.push_back(c);
  ++componentsVersion_;
}

void Scene::tryAwake(Component& c) {
  if (deferAwake_ || !c.isAlive()) return;
  GameObject& go = c.gameObject();
  if (!go.activeInHierarchy()) return;
  if (!c.awoken_) {
    // Set before the call, so waking reached again from inside awake() does not run it twice. It
    // stays set if awake() throws, and onEnable() can still follow.
    c.awoken_ = true;
    guardedCall(c, "awake", [&] { c.awake(); });
  }
  // Asked afresh, because awake() may have destroyed, disabled or deactivated its own component.
  if (c.isAlive() && c.enabled_ && !c.enabledNotified_ && go.activeInHierarchy()) {
    c.enabledNotified_ = true;
    guardedCall(c, "onEnable", [&] { c.onEnable(); });
  }
}

void Scene::wake(GameObject& root) {
  if (!root.isAlive()) return;
  // Snapshot: awake() may add objects or components, which wake themselves.
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (auto& c : g->components_) comps.emplace_back(c.get());
    auto& ch = g->transform_.children_;
    // Pushed in reverse so that the first child is popped first: parents come before children, and
    // siblings keep their order.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (auto& r : comps)
    if (Component* c = r.get()) {
      if (!c->awoken_ && c->gameObject().activeInHierarchy()) {
        c->awoken_ = true;
        guardedCall(*c, "awake", [&] { c->awake(); });
      }
    }
  // A separate pass, so that onEnable() sent here finds the tree's active components already
  // awake. Unlike the first pass, it does nothing while deferAwake_ is set.
  for (auto& r : comps)
    if (Component* c = r.get()) tryAwake(*c);
}

void Scene::onActiveChanged(GameObject& go, bool wasActive) {
  bool now = go.activeInHierarchy();
  // Under an inactive parent both answers are false whatever this object's own flag does, and no
  // component is told.
  if (now == wasActive) return;
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g != &go && !g->activeSelf_) continue;  // stays inactive either way
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto* ch : g->transform_.children_) stack.push_back(&ch->gameObject());
  }
  if (now) {
    for (auto& r : comps)
      if (Component* c = r.get()) tryAwake(*c);
  } else {
    for (auto& r : comps)
      if (Component* c = r.get()) {
        tasks_.stopOwnedBy(c);
        if (c->enabledNotified_) {
          c->enabledNotified_ = false;
          guardedCall(*c, "onDisable", [&] { c->onDisable(); });
        }
      }
  }
}

void Scene::updateAll() {
  // Only components that define start() or update(), in creation order; those made meanwhile
  // wait for the next frame.
  const size_t n = ticking_.size();
  // Indexed up to a fixed count because hooks can append to ticking_ and move its storage.
  // flushDestroyed() must not run inside this loop, as it shortens the list and frees components.
  for (size_t i = 0; i < n; ++i) {
    Component* c = ticking_[i];
    if (!c->isAlive() || !c->enabled_ || !c->awoken_) continue;
    if (!c->gameObject().activeInHierarchy()) continue;
    if (!c->started_) {
      c->started_ = true;
      if (c->hooks_ & hooks::Start) {
        guardedCall(*c, "start", [&] { c->start(); });
        if (!c->isAlive() || !c->enabled_ || !c->gameObject().activeInHierarchy()) continue;
      }
    }
    if (c->hooks_ & hooks::Update) guardedCall(*c, "update", [&] { c->update(); });
  }
}

// Both lists must ascend by key. Removing 2 and 4 from 1 2 3 4 5: finding 2 sets out to its slot,
// finding 4 moves the 3 there, and the tail 5 moves in behind it, leaving 1 3 5.
template <class List, class Gone, class ListKey, class GoneKey>
void Scene::removeInOrder(List& list, const std::vector<Gone*>& gone, ListKey listKey, GoneKey goneKey) {
  // Both are sorted by key: each gone entry is looked up past the last one found, and the kept
  // runs between them are moved down once.
  auto search = list.begin();
  auto kept = list.begin();  // start of the run not yet moved
  auto out = list.end();     // where the next kept run goes (end: nothing removed yet)
  for (Gone* g : gone) {
    const auto key = goneKey(g);
    // Searching past the last hit also keeps listKey away from slots already moved from, where a
    // unique_ptr is empty.
    search = std::lower_bound(search, list.end(), key, [&](const auto& e, const auto& k) { return listKey(e) < k; });
    if (search == list.end()) break;
    // A gone entry need not be in this list: a by-type list holds only matching components.
    if (listKey(*search) != key) continue;
    out = out == list.end() ? search : std::move(kept, search, out);
    kept = ++search;
  }
  if (out == list.end()) return;
  out = std::move(kept, list.end(), out);
  list.erase(out, list.end());
}

void Scene::markDestroyed(GameObject& go) {
  if (go.destroyed_) return;
  // Asked before destroyed_ is set, after which the answer is false.
  bool wasActive = go.activeInHierarchy();
  go.destroyed_ = true;
  objectsGone_ = true;
  dyingObjects_.push_back(&go);
  detail::hierarchyChanged();
  go.markGone();
  for (auto& c : go.components_) {
    if (!c->isAlive()) continue;
    c->markGone();
    if (c->enabled_) c->setListed(false);
    tasks_.stopOwnedBy(c.get());
    c->enabledNotified_ = c->enabledNotified_ && wasActive;
    dyingComponents_.push_back(c.get());
    ++deathCount_;
  }
  for (Transform* ch : go.transform_.children_) markDestroyed(ch->gameObject());
  anyDead_ = true;
}

void Scene::destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  if (delay > 0) {
    // The Ref reads null if the target dies sooner, and the entry then does nothing when due.
    delayed_.push_back({Time::time() + delay, Ref<GameObject>(go), {}});
    return;
  }
  markDestroyed(*go);
  go->transform_.detachFromParent();
}

void Scene::destroy(Component* c, float delay) {
  if (!c || !c->isAlive()) return;
  if (delay > 0) {
    delayed_.push_back({Time::time() + delay, {}, Ref<Component>(c)});
    return;
  }
  c->markGone();
  if (c->enabled_) c->setListed(false);
  tasks_.stopOwnedBy(c);
  dyingComponents_.push_back(c);
  ++deathCount_;
  anyDead_ = true;
}

// Sends a component its last hooks at most once, with onDisable() first if an onEnable() is still
// unanswered.
void Scene::finalize(Component& c) {
  if (c.destroyNotified_) return;
  c.destroyNotified_ = true;
  if (!c.awoken_) return;  // never woke: never told anything
  if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    guardedCall(c, "onDisable", [&] { c.onDisable(); });
  }
  guardedCall(c, "onDestroy", [&] { c.onDestroy(); });
}

void Scene::flushDestroyed() {
  if (!delayed_.empty()) {
    const double now = Time::time();
    std::vector<Delayed> due;
    // Due entries are collected first and destroyed after, so delayed_ is not touched while being
    // filtered. The margin of 1e-9 absorbs rounding in the sum: an entry for 2.0 is already due at
    // 1.9999999995.
    std::erase_if(delayed_, [&](const Delayed& d) {
      if (d.at > now + 1e-9) return false;
      due.push_back(d);
      return true;
    });
    for (auto& d : due) {
      if (GameObject* g = d.go.get()) destroy(g);
      if (Component* c = d.comp.get()) destroy(c);
    }
  }
  if (!anyDead_) return;
  // onDestroy handlers may destroy more; run until nothing new is dying. Only the objects that
  // lose components are swept (each once), and the object list only when objects went.
  losing_.clear();
  freed_.clear();
  while (!dyingComponents_.empty()) {
    // The spare buffer takes the next batch, so steady frames allocate nothing here.
    std::vector<Component*> batch;
    batch.swap(spareBatch_);
    batch.clear();
    // Handlers now append to dyingComponents_ while the loop below walks batch, and the outer loop
    // picks up what they added.
    batch.swap(dyingComponents_);
    for (Component* c : batch) {
      losing_.push_back(&c->gameObject());
      freed_.push_back(c);
      finalize(*c);
    }
    batch.clear();
    spareBatch_.swap(batch);
  }
  anyDead_ = false;
  // The scene's lists are in creation order: the freed components are found by their creation
  // index, so the lists are cut without reading each of their entries.
  auto creation = [](const Component* c) { return c->creationIndex_; };
  std::sort(freed_.begin(), freed_.end(), [](const Component* a, const Component* b) {
    return a->creationIndex_ < b->creationIndex_;
  });
  freed_.erase(std::unique(freed_.begin(), freed_.end()), freed_.end());
  // The lists are cut before the components are freed, since the keys are read through the
  // component pointers.
  removeInOrder(components_, freed_, creation, creation);
  for (auto& m : byType_)
    if (m) removeInOrder(m->items, freed_, creation, creation);
  removeInOrder(ticking_, freed_, creation, creation);
  freed_.clear();
  ++componentsVersion_;
  std::sort(losing_.begin(), losing_.end());
  losing_.erase(std::unique(losing_.begin(), losing_.end()), losing_.end());
  // Comes before the object list is cut, because losing_ may hold objects about to be freed. A
  // destroyed object's components go with it.
  for (GameObject* o : losing_)
    if (!o->destroyed_ &&
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->isAlive(); }))
      o->componentsChanged();
  losing_.clear();
  if (objectsGone_) {
    objectsGone_ = false;
    // Objects are listed in the order they were made, which is that of their ids.
    std::sort(dyingObjects_.begin(), dyingObjects_.end(),
              [](const GameObject* a, const GameObject* b) { return a->id_ < b->id_; });
    removeInOrder(objects_, dyingObjects_, [](const std::unique_ptr<GameObject>& o) { return o->id_; },
                  [](const GameObject* o) { return o->id_; });
    dyingObjects_.clear();
  }
}

void destroy(GameObject* go, float delay) {
  if (go) go->scene().destroy(go, delay);
}
void destroy(Component* c, float delay) {
  if (c) c->scene().destroy(c, delay);
}

}  // namespace fw
