/*
 * Turns JSON text under an asset folder into scene objects, clones live objects, and writes a
 * scene out as JSON. Template and scene loads both go through a Builder, which creates objects
 * parent first and queues references to other objects; resolveAll() fills those in once the whole
 * tree exists. While a tree is being built or cloned, the scene's defer-awake flag is on, so
 * components wake after fields, references and pose are set. Parsed templates and the index of
 * scene names are process-wide caches tied to the current root folder, which is why changing the
 * root drops both. Faults in the data travel as LoadError with the file and the place in it; the
 * instantiate calls that take a Prefab log them and return null.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/json/json.h"
#include "platform/json/json_node.h"
#include "platform/log/log.h"
#include "platform/scene/template_data.h"

namespace fw {

namespace fs = std::filesystem;

// ---- Resources ------------------------------------------------------------------------------

namespace {
std::string& rootDir() {
  static std::string r = "assets";
  return r;
}
// Parsed templates by name. Prefabs share ownership of the data, so clearing this map leaves the
// ones already handed out usable.
std::map<std::string, std::shared_ptr<const TemplateData>>& templateCache() {
  static std::map<std::string, std::shared_ptr<const TemplateData>> c;
  return c;
}
// Names of templates whose check is in progress, outermost to innermost in nesting but stored as a
// set. It is filled only while checking is on, and it is how loadTemplate() notices a loop before
// the template has reached the cache.
std::set<std::string>& templatesLoading() {
  static std::set<std::string> s;
  return s;
}

// Parses text and turns every library exception into a LoadError that begins with the file name.
JsonNode parseJson(const std::string& text, const std::string& file) {
  try {
    return JsonNode::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message carries "line L, column C"; keep it short.
    std::string what = e.what();
    size_t at = what.find("at line ");
    std::string where = at == std::string::npos ? "" : what.substr(at + 3);
    size_t colon = where.find(':');
    std::string place = colon == std::string::npos ? where : where.substr(0, colon);
    throw LoadError(file + ": " + (place.empty() ? "" : place + ": ") + "malformed JSON");
  } catch (const nlohmann::json::exception&) {
    // Not a syntax fault (a number beyond double range): our own reader names the place.
    std::string error = Json::parse(text, file).error;
    throw LoadError(error.empty() ? file + ": malformed JSON" : error);
  }
}
}  // namespace

// The root must change before the caches are dropped, because resetting the scene index calls
// sceneIndex(), which may read from the root in force at that moment.
void Resources::setRoot(const std::string& dir) {
  rootDir() = dir;
  clearCache();
  SceneLoader::resetCaches();
}
const std::string& Resources::root() { return rootDir(); }
std::string Resources::path(const std::string& rel) { return (fs::path(rootDir()) / rel).string(); }
// The error_code overload makes a failed lookup answer false instead of throwing.
bool Resources::exists(const std::string& rel) {
  std::error_code ec;
  return fs::is_regular_file(path(rel), ec);
}

// Binary mode keeps line endings as they are stored. The test refuses ".." anywhere in the name,
// so a file called "a..b.json" cannot be read either.
std::string Resources::readText(const std::string& rel) {
  if (rel.find("..") != std::string::npos) throw LoadError(rel + ": path leaves the asset folder");
  std::ifstream in(path(rel), std::ios::binary);
  if (!in) throw LoadError(path(rel) + ": cannot read file");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Resources::clearCache() { templateCache().clear(); }

namespace {
// Consulted only when a template is first read. One cached while this was off is returned from the
// cache without a check after it is turned on, unless the cache is cleared in between.
bool gCheckTemplates = false;
}  // namespace

void Resources::setCheckTemplates(bool on) { gCheckTemplates = on; }
bool Resources::checksTemplates() { return gCheckTemplates; }

// Returns the cached template or reads and parses it: "enemies/bat" comes from
// "templates/enemies/bat.json" under the root. Throws LoadError when the file cannot be read, is
// malformed or has no "root" object; nothing is cached in those cases, so the next call tries
// again.
Prefab Resources::loadTemplate(const std::string& name) {
  auto& cache = templateCache();
  if (auto it = cache.find(name); it != cache.end()) return Prefab(it->second);
  std::string rel = "templates/" + name + ".json";
  // With checking on, if A contains B and B contains A, the check of A loads B, whose check asks
  // for A again. A is not cached yet but its name is in the set, so the loop ends here instead of
  // recursing without end.
  if (templatesLoading().count(name)) throw LoadError(path(rel) + ": template contains itself");
  std::string text = readText(rel);
  auto data = std::make_shared<TemplateData>();
  data->name = name;
  data->file = path(rel);
  JsonNode doc = parseJson(text, data->file);
  if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object())
    throw LoadError(data->file + ": expected {\"root\": {object}}");
  data->root = doc["root"];
  // Checking builds it once where nobody sees it (resources.h).
  if (gCheckTemplates) {
    // The name must be in the set only while the scratch build runs. It is taken out on both
    // paths, since a name left behind would make every later load of this template report a loop.
    templatesLoading().insert(name);
    try {
      Scene scratch("<check>");
      // Nothing in the scratch scene is woken, so the check reads fields and resolves references
      // without running awake() code.
      scratch.setDeferAwake(true);
      buildFromDescription(scratch, data->root, data->file, nullptr);
    } catch (...) {
      templatesLoading().erase(name);
      throw;
    }
    templatesLoading().erase(name);
  }
  // Stored after the check, so a template that fails it never enters the cache.
  cache[name] = data;
  return Prefab(data);
}

// Logs a LoadError and returns nullopt; other exceptions still reach the caller.
std::optional<Prefab> Resources::tryLoadTemplate(const std::string& name) {
  try {
    return loadTemplate(name);
  } catch (const LoadError& e) {
    Log::error(e.what());
    return std::nullopt;
  }
}

// Answers without building anything: for a stored template it reads the type names in the root's
// own "components" list, for a live object it looks at its living components. A type counts if it
// is the wanted one or derives from it. An unregistered name gives false.
bool Prefab::rootHas(std::string_view type) const {
  const TypeInfo* want = TypeRegistry::find(type);
  if (!want) return false;
  if (data_) {
    const JsonNode& root = data_->root;
    if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return false;
    for (const JsonNode& c : root["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
      const TypeInfo* t = TypeRegistry::find(c["type"].get<std::string>());
      if (t && t->isA(*want)) return true;
    }
    return false;
  }
  if (GameObject* g = live_.get())
    for (auto& c : g->components())
      if (c->isAlive() && c->typeInfo().isA(*want)) return true;
  return false;
}

std::string Prefab::name() const {
  if (data_) return data_->name;
  if (GameObject* g = live_.get()) return g->name();
  return {};
}

// ---- Building -------------------------------------------------------------------------------

namespace {

// A reference to be filled in after building, with the file and place copied in so that a failure
// is reported where the reference was written, not where it is resolved.
struct PendingRef {
  JsonNode spec;
  std::function<void(GameObject*)> set;
  GameObject* scope;  // null: paths start at a scene root
  std::string file;
  std::string place;
};

// Builds objects from descriptions and serves as the context their fields are read with. Call
// build() or instantiateData() first, then resolveAll() once; until then the referring fields are
// not set. After an exception the places and pending references are left as they were, so a
// builder that threw must not be used again.
class Builder final : public LoadContext {
 public:
  Builder(Scene& s, std::string file) : scene_(s), file_(std::move(file)) {}

  // Joins the open places into one path: "root", ".children[2]", ".components[0]" and ".speed"
  // give "root.children[2].components[0].speed". A path that starts with a dot loses it.
  [[noreturn]] void fail(const std::string& msg) override {
    std::string place;
    for (auto& p : places_) place += p;
    if (!place.empty() && place[0] == '.') place.erase(0, 1);
    throw LoadError(file_ + ": " + (place.empty() ? "" : place + ": ") + msg);
  }
  // The target may be described further on, so only the request is recorded. The place is joined
  // now because places_ will have moved on by the time it is resolved. Whatever the setter writes
  // to must keep its address until resolveAll().
  void deferRef(Node spec, std::function<void(GameObject*)> set) override {
    std::string place;
    for (auto& p : places_) place += p;
    refs_.push_back({jsonOf(spec), std::move(set), scope_, file_, place});
  }
  // Rethrows through fail(), so the message names both the place that uses the template and the
  // fault inside the template's own file.
  Prefab loadPrefab(const std::string& path) override {
    try {
      return Resources::loadTemplate(path);
    } catch (const LoadError& e) {
      fail(std::string("template \"") + path + "\": " + e.what());
    }
  }
  std::string readTextAsset(const std::string& path) override {
    try {
      return Resources::readText(path);
    } catch (const LoadError& e) {
      fail(e.what());
    }
  }
  std::string assetPath(const std::string& rel) override { return Resources::path(rel); }
  void pushPlace(const std::string& p) override { places_.push_back(p); }
  void popPlace() override { places_.pop_back(); }

  // Creates one object and everything below it. The object's own keys come first, then its
  // components, then its children, so a component is added to an object that already has its layer
  // and transform. A description with "template" takes the other path and accepts a different set
  // of keys.
  GameObject* build(const JsonNode& d, Transform* parent) {
    if (!d.is_object()) fail("expected an object description");
    if (d.contains("template")) return buildInstance(d, parent);
    static const std::set<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                               "scale", "components", "children", "comment"};
    checkKeys(d, keys);
    GameObject* go = scene_.createObject(d.value("name", std::string("Object")), parent);
    applyObjectKeys(*go, d);
    if (d.contains("components")) {
      const JsonNode& comps = d["components"];
      if (!comps.is_array()) place(".components", [&] { fail("expected a list"); });
      for (size_t i = 0; i < comps.size(); ++i)
        place(".components[" + std::to_string(i) + "]", [&] { buildComponent(*go, comps[i]); });
    }
    buildChildren(*go, d);
    return go;
  }

  // Runs after all objects exist, so a reference can point to an object described later. In a
  // scope, "." or an empty path means the scope's root itself; without one the path is looked up
  // in the whole scene.
  void resolveAll() {
    // The index and the copy keep the loop valid if a setter adds to refs_ while it runs.
    for (size_t i = 0; i < refs_.size(); ++i) {
      PendingRef r = refs_[i];
      file_ = r.file;
      places_ = {r.place};
      const JsonNode& p = r.spec["ref"];
      if (!p.is_string()) fail("\"ref\" must be a path");
      std::string path = p.get<std::string>();
      GameObject* target = nullptr;
      if (r.scope) target = (path == "." || path.empty()) ? r.scope : r.scope->find(path);
      else target = scene_.find(path);
      if (!target) fail("no object \"" + path + "\"");
      r.set(target);
    }
    refs_.clear();
  }

 private:
  // Keeps p on the place path while f runs. An exception skips the pop, which does no harm because
  // the builder is then given up.
  template <class F>
  void place(const std::string& p, F&& f) {
    places_.push_back(p);
    f();
    places_.pop_back();
  }

  // Turns a misspelt key into an error instead of silently ignoring it.
  void checkKeys(const JsonNode& d, const std::set<std::string>& allowed) {
    for (auto it = d.begin(); it != d.end(); ++it)
      if (!allowed.count(it.key())) fail("unknown key \"" + it.key() + "\"");
  }

  // Applies only the keys that are present. The same code serves new objects, template instances
  // and overrides, so for the latter two an absent key keeps what the template set.
  void applyObjectKeys(GameObject& go, const JsonNode& d) {
    if (d.contains("name")) place(".name", [&] {
        std::string n;
        FieldTraits<std::string>::read(nodeOf(d["name"]), n, *this);
        go.setName(n);
      });
    if (d.contains("tag")) place(".tag", [&] {
        std::string t;
        FieldTraits<std::string>::read(nodeOf(d["tag"]), t, *this);
        go.setTag(t);
      });
    if (d.contains("layer")) place(".layer", [&] {
        std::string l;
        FieldTraits<std::string>::read(nodeOf(d["layer"]), l, *this);
        // A negative index is reported as having run out of layers, not as an unknown name.
        int idx = Layers::byName(l);
        if (idx < 0) fail("too many layers");
        go.setLayer(idx);
      });
    Transform& t = go.transform();
    if (d.contains("position")) place(".position", [&] {
        Vec3 p = t.localPosition();
        FieldTraits<Vec3>::read(nodeOf(d["position"]), p, *this);
        // Two numbers leave the depth alone: [3, 4] on an object whose local z is 5 gives (3, 4,
        // 5).
        if (d["position"].size() == 2) p.z = t.localPosition().z;
        t.setLocalPosition(p);
      });
    if (d.contains("rotation")) place(".rotation", [&] {
        float r = 0;
        FieldTraits<float>::read(nodeOf(d["rotation"]), r, *this);
        t.setLocalRotation(r);
      });
    if (d.contains("scale")) place(".scale", [&] {
        const JsonNode& s = d["scale"];
        Vec3 v{1, 1, 1};
        // A single number scales all three axes, so 2 gives (2, 2, 2). In a list of two, z keeps
        // its present value as it does for the position.
        if (s.is_number()) {
          float f = s.get<float>();
          v = {f, f, f};
        } else {
          v = t.localScale();
          FieldTraits<Vec3>::read(nodeOf(s), v, *this);
          if (s.size() == 2) v.z = t.localScale().z;
        }
        t.setLocalScale(v);
      });
    if (d.contains("active")) place(".active", [&] {
        bool a = true;
        FieldTraits<bool>::read(nodeOf(d["active"]), a, *this);
        go.initActive(a);  // nothing is awake yet; no notifications
      });
  }

  void buildChildren(GameObject& go, const JsonNode& d) {
    if (!d.contains("children")) return;
    const JsonNode& ch = d["children"];
    if (!ch.is_array()) place(".children", [&] { fail("expected a list"); });
    for (size_t i = 0; i < ch.size(); ++i)
      place(".children[" + std::to_string(i) + "]", [&] { build(ch[i], &go.transform()); });
  }

  // Writes the listed fields into the component and leaves the others as they are, which lets an
  // override change one field of a template's component. Keys in skip belong to the caller.
  void readFields(Component& c, const JsonNode& d, std::initializer_list<const char*> skip) {
    for (auto it = d.begin(); it != d.end(); ++it) {
      bool skipped = false;
      for (const char* s : skip) skipped |= it.key() == s;
      if (skipped) continue;
      const FieldInfo* f = c.typeInfo().findField(it.key());
      if (!f) fail("unknown field \"" + it.key() + "\" of " + c.typeInfo().name);
      place("." + it.key(), [&] { f->read(static_cast<void*>(&c), nodeOf(it.value()), *this); });
    }
    // Applied after the loop, so the component has its field values before its enabled state is
    // set.
    if (d.contains("enabled")) place(".enabled", [&] {
        bool e = true;
        FieldTraits<bool>::read(nodeOf(d["enabled"]), e, *this);
        c.setEnabled(e);
      });
  }

  void buildComponent(GameObject& go, const JsonNode& d) {
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
      fail("expected {\"type\": name, ...}");
    std::string type = d["type"].get<std::string>();
    // A type can be registered without a create function; such a type is refused here with its own
    // message rather than passed to addComponent().
    const TypeInfo* info = TypeRegistry::find(type);
    if (!info) fail("unknown component \"" + type + "\"");
    if (!info->create) fail("component \"" + type + "\" cannot be created");
    Component* c = go.addComponent(type);
    readFields(*c, d, {"type", "enabled", "comment"});
  }

  // Builds the template first, then lays the instance's own keys, its overrides and its extra
  // children over it, in that order. Override paths are therefore looked up before the extra
  // children exist and cannot name them. "components" is not accepted here; a component of the
  // template is changed through "overrides".
  GameObject* buildInstance(const JsonNode& d, Transform* parent) {
    static const std::set<std::string> keys = {"template", "name", "tag", "layer", "active", "position",
                                               "rotation", "scale", "overrides", "children", "comment"};
    checkKeys(d, keys);
    if (!d["template"].is_string()) place(".template", [&] { fail("expected a template path"); });
    std::string name = d["template"].get<std::string>();
    Prefab p;
    place(".template", [&] {
      p = loadPrefab(name);
      // Unchecked templates (resources.h) meet their own loops here instead.
      if (std::find(instantiating_.begin(), instantiating_.end(), p.data().get()) != instantiating_.end())
        fail("template contains itself");
    });
    GameObject* root = instantiateData(*p.data(), parent);
    applyObjectKeys(*root, d);
    if (d.contains("overrides")) {
      const JsonNode& ov = d["overrides"];
      if (!ov.is_array()) place(".overrides", [&] { fail("expected a list"); });
      for (size_t i = 0; i < ov.size(); ++i)
        place(".overrides[" + std::to_string(i) + "]", [&] { applyOverride(*root, ov[i]); });
    }
    buildChildren(*root, d);
    return root;
  }

  // Changes one object of the instance, the root if "path" is absent. With "type" the entry sets
  // fields of a component; without it the entry sets the object's own keys.
  void applyOverride(GameObject& root, const JsonNode& o) {
    if (!o.is_object()) fail("expected an object");
    std::string path = o.value("path", std::string("."));
    GameObject* target = (path == "." || path.empty()) ? &root : root.find(path);
    if (!target) fail("no object \"" + path + "\" in the template");
    if (o.contains("type")) {
      std::string type = o["type"].is_string() ? o["type"].get<std::string>() : "";
      const TypeInfo* info = TypeRegistry::find(type);
      if (!info) fail("unknown component \"" + type + "\"");
      Component* c = nullptr;
      // Takes the first living component that is or derives from the type, so with two of the same
      // type the second cannot be reached this way.
      for (auto& comp : target->components())
        if (comp->isAlive() && comp->typeInfo().isA(*info)) {
          c = comp.get();
          break;
        }
      if (!c) fail("\"" + path + "\" has no " + type);
      readFields(*c, o, {"type", "path", "enabled", "comment"});
    } else {
      static const std::set<std::string> keys = {"path", "name", "tag", "layer", "active",
                                                 "position", "rotation", "scale", "comment"};
      checkKeys(o, keys);
      applyObjectKeys(*target, o);
    }
  }

 public:
  // Builds a template's tree under parent and leaves its references pending. File and places are
  // swapped for the template's own, so faults inside it are reported against its file, and put
  // back for the description that contains it.
  GameObject* instantiateData(const TemplateData& data, Transform* parent) {
    std::string savedFile = file_;
    auto savedPlaces = places_;
    GameObject* savedScope = scope_;
    file_ = data.file;
    places_.clear();
    places_.push_back("root");
    scope_ = nullptr;
    // The root of the instance is the scope of the template's own references.
    GameObject* root = nullptr;
    instantiating_.push_back(&data);
    {
      // The outer references are set aside so that the loop below sees just those queued by this
      // template. Those without a scope get this root; those from a nested template already have
      // theirs and keep it. References in an outer template's overrides are queued after this
      // returns and so belong to the outer root.
      std::vector<PendingRef> outer;
      outer.swap(refs_);
      root = build(data.root, parent);
      for (auto& r : refs_)
        if (!r.scope) r.scope = root;
      outer.insert(outer.end(), refs_.begin(), refs_.end());
      refs_.swap(outer);
    }
    instantiating_.pop_back();
    file_ = savedFile;
    places_ = savedPlaces;
    scope_ = savedScope;
    return root;
  }

 private:
  Scene& scene_;
  std::vector<const TemplateData*> instantiating_;  // templates being built, outermost first
  std::string file_;
  std::vector<std::string> places_;
  std::vector<PendingRef> refs_;
  GameObject* scope_ = nullptr;
};

}  // namespace

// A string loads a stored template at once. A {"ref": path} becomes a live object when references
// are resolved, and until then the prefab is empty; v must not move in the meantime.
void FieldTraits<Prefab>::read(Node j, Prefab& v, LoadContext& c) {
  v = {};
  if (j.isNull()) return;
  if (j.isText()) {
    v = c.loadPrefab(j.asText());
    return;
  }
  if (j.isObject() && j.contains("ref")) {
    Prefab* slot = &v;
    c.deferRef(j, [slot](GameObject* go) { *slot = Prefab(go); });
    return;
  }
  detail::expected(c, "a template path, {\"ref\": path} or null", j);
}

Value FieldTraits<Prefab>::write(const Prefab& v, SaveContext& s) {
  if (v.data()) return v.data()->name;
  if (GameObject* g = v.live()) return s.refTo(g);
  return nullptr;
}

namespace {
// Builds a template and resolves its references but does not wake it; the caller must call wake().
// The previous defer flag is restored rather than cleared, so building inside a scene that is
// still loading does not let components wake early.
GameObject* buildTemplate(Scene& scene, const TemplateData& data, Transform* parent) {
  Builder b(scene, data.file);
  bool prev = scene.defersAwake();
  scene.setDeferAwake(true);
  GameObject* root = nullptr;
  try {
    root = b.instantiateData(data, parent);
    b.resolveAll();
  } catch (...) {
    scene.setDeferAwake(prev);
    // root is set only when the tree was built, so this covers a reference that could not be
    // resolved.
    if (root) scene.destroy(root);
    throw;
  }
  scene.setDeferAwake(prev);
  return root;
}
}  // namespace

// The temporary TemplateData lives until buildTemplate() returns, which is as long as the builder
// needs it. The objects come back unwoken.
GameObject* buildFromDescription(Scene& scene, const JsonNode& desc, const std::string& file, Transform* parent) {
  return buildTemplate(scene, TemplateData{"", file, desc}, parent);
}

// ---- Cloning --------------------------------------------------------------------------------

namespace {

// Sets a world pose, so it must follow the attachment to the parent; callers run it before wake(),
// so awake() sees the final place.
void placeClone(GameObject& go, Vec3 pos, float rot) {
  go.transform().setPosition(pos);
  go.transform().setRotation(rot);
}

// Copies an object, its living creatable components and its children, and records each source with
// its copy in map. Copied fields may still refer to the source tree; cloneUnwoken() corrects them
// afterwards.
GameObject* cloneTree(Scene& scene, const GameObject& src, Transform* parent,
                      std::unordered_map<const Tracked*, Tracked*>& map) {
  GameObject* dst = scene.createObject(src.name(), parent);
  map[&src] = dst;
  dst->setTag(src.tag());
  dst->setLayer(src.layer());
  dst->transform().setLocalPosition(src.transform().localPosition());
  dst->transform().setLocalRotation(src.transform().localRotation());
  dst->transform().setLocalScale(src.transform().localScale());
  // Copies the object's own flag, not the state inherited from its parents: an object that is
  // inactive only because its parent is yields a clone that is active by itself.
  if (!src.activeSelf()) dst->setActive(false);
  for (auto& c : src.components()) {
    if (!c->isAlive() || !c->typeInfo().create) continue;
    Component* nc = dst->addComponent(c->typeInfo().name);
    if (!nc) continue;
    copyFields(*c, *nc);
    nc->setEnabled(c->enabled());
    map[c.get()] = nc;
  }
  for (Transform* ch : src.transform().children()) cloneTree(scene, ch->gameObject(), &dst->transform(), map);
  return dst;
}

}  // namespace

GameObject* Scene::instantiate(const Prefab& prefab, Vec3 position, float rotation, Transform* parent) {
  // The empty function selects the overload below, which skips the prepare step for it.
  return instantiate(prefab, position, rotation, nullptr, parent);
}

// Builds, places, prepares and wakes, in that order. Returns null for an empty prefab, a live
// original that is gone, or a template that fails to build, so callers must test the result.
GameObject* Scene::instantiate(const Prefab& prefab, Vec3 position, float rotation,
                               const std::function<void(GameObject&)>& prepare, Transform* parent) {
  GameObject* go = nullptr;
  if (prefab.data()) {
    try {
      go = buildTemplate(*this, *prefab.data(), parent);
    } catch (const LoadError& e) {
      Log::error(e.what());
      return nullptr;
    }
  } else if (GameObject* live = prefab.live()) {
    if (!prepare) return instantiate(*live, position, rotation, parent);
    go = cloneUnwoken(*live, parent);
    if (!go) return nullptr;
  } else {
    return nullptr;
  }
  placeClone(*go, position, rotation);
  if (prepare) prepare(*go);
  wake(*go);
  return go;
}

// Keeps the local pose of the template or the original instead of taking a world pose, so the
// result sits relative to the new parent.
GameObject* Scene::instantiate(const Prefab& prefab, Transform* parent) {
  if (prefab.data()) {
    GameObject* go = nullptr;
    try {
      go = buildTemplate(*this, *prefab.data(), parent);
    } catch (const LoadError& e) {
      Log::error(e.what());
      return nullptr;
    }
    wake(*go);
    return go;
  }
  if (GameObject* live = prefab.live()) {
    Vec3 p = live->transform().localPosition();
    GameObject* go = instantiate(*live, p, live->transform().localRotation(), parent);
    if (go) {
      // The call above treats p as a world position. With an unrotated, unscaled parent at (10, 0,
      // 0) and p of (1, 0, 0), the clone is first at world (1, 0, 0) and this puts it at (11, 0,
      // 0).
      go->transform().setLocalPosition(p);
      go->transform().setLocalRotation(live->transform().localRotation());
    }
    return go;
  }
  return nullptr;
}

GameObject* Scene::instantiate(const GameObject& original, Vec3 position, float rotation, Transform* parent) {
  GameObject* go = cloneUnwoken(original, parent);
  if (!go) return nullptr;
  placeClone(*go, position, rotation);
  wake(*go);
  return go;
}

GameObject* Scene::cloneUnwoken(const GameObject& original, Transform* parent) {
  if (!original.isAlive()) return nullptr;
  bool prev = deferAwake_;
  // Adding a component would otherwise wake it before its fields are copied and its references
  // corrected.
  deferAwake_ = true;
  std::unordered_map<const Tracked*, Tracked*> map;
  GameObject* go = cloneTree(*this, original, parent, map);
  // A reference to something inside the copied tree moves to its copy; one to something outside is
  // kept. If a gun's component refers to its child muzzle and to the player, the clone refers to
  // its own muzzle and the same player.
  RemapFn remap = [&map](Tracked* t) -> Tracked* {
    auto it = map.find(t);
    return it == map.end() ? t : it->second;
  };
  // A separate pass, because a field may refer to an object that is copied later than the
  // component holding it. The map also holds the objects themselves, which the cast filters out.
  for (auto& [from, to] : map) {
    auto* c = dynamic_cast<Component*>(to);
    if (!c) continue;
    for (const FieldInfo* f : c->typeInfo().allFields())
      if (f->remap) f->remap(static_cast<void*>(c), remap);
  }
  deferAwake_ = prev;
  // Only the root is renamed, from "Crate" to "Crate(Clone)"; its children keep their names, so
  // paths below it still match.
  go->setName(original.name() + "(Clone)");
  return go;
}

// ---- Scenes ---------------------------------------------------------------------------------

namespace {
// The scene files found under the root: full holds paths such as "town/market", byLast maps
// "market" to that path, and build keeps the order listed in data/build.json.
struct SceneIndex {
  bool built = false;
  std::map<std::string, std::string> byLast;
  std::set<std::string> full;
  std::vector<std::string> build;
};
SceneIndex& sceneIndex() {
  static SceneIndex idx;
  if (!idx.built) {
    // Set before the work, so a missing or malformed build list is logged once and not on each
    // lookup.
    idx.built = true;
    std::error_code ec;
    fs::path base = fs::path(Resources::root()) / "scenes";
    if (fs::is_directory(base, ec)) {
      for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // "scenes/town/market.json" becomes "town/market", with forward slashes on every platform
        // so that it compares equal to names in the data.
        std::string rel = fs::relative(it->path(), base, ec).replace_extension("").generic_string();
        idx.full.insert(rel);
        // When two folders hold scenes with the same last part, the one visited last keeps the
        // short name; the full path reaches either.
        idx.byLast[it->path().stem().string()] = rel;
      }
    }
    try {
      JsonNode b = JsonNode::parse(Resources::readText("data/build.json"));
      if (b.contains("scenes") && b["scenes"].is_array())
        for (auto& s : b["scenes"])
          if (s.is_string()) idx.build.push_back(s.get<std::string>());
    } catch (const LoadError& e) {
      // Without the build order the scenes still load by name; only build positions are lost.
      Log::error(e.what());
    } catch (const std::exception& e) {
      Log::error(Resources::path("data/build.json") + ": " + e.what());
    }
  }
  return idx;
}
}  // namespace

// Leaves built false, so the next lookup scans again.
void SceneLoader::resetCaches() { sceneIndex() = SceneIndex{}; }

// An exact path wins over a short name: with "market" and "town/market" both present, "market"
// means the first. Returns an empty string when nothing matches.
std::string SceneLoader::resolve(const std::string& name) {
  auto& idx = sceneIndex();
  if (idx.full.count(name)) return name;
  auto it = idx.byLast.find(name);
  if (it != idx.byLast.end()) return it->second;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    it = idx.byLast.find(name.substr(slash + 1));
    if (it != idx.byLast.end() && it->second == name) return it->second;
  }
  return {};
}

const std::vector<std::string>& SceneLoader::buildList() { return sceneIndex().build; }

std::unique_ptr<Scene> SceneLoader::load(const std::string& name, bool wake) {
  std::string full = resolve(name);
  if (full.empty()) throw LoadError(Resources::path("scenes/" + name + ".json") + ": no such scene");
  std::string rel = "scenes/" + full + ".json";
  return loadText(Resources::readText(rel), Resources::path(rel), full, wake);
}

// Checks the outer shape, builds every root object, resolves references and then wakes the roots
// if asked. With wake false the objects stay unwoken and the caller must wake each root. On an
// exception the unique_ptr frees the partly built scene.
std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& file,
                                             const std::string& sceneName, bool wake) {
  JsonNode doc = parseJson(text, file);
  if (!doc.is_object()) throw LoadError(file + ": expected {\"objects\": [...]}");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "version" && it.key() != "objects" && it.key() != "comment")
      throw LoadError(file + ": unknown key \"" + it.key() + "\"");
  if (doc.contains("version") && (!doc["version"].is_number_integer() || doc["version"].get<int>() != 1))
    throw LoadError(file + ": version: only version 1 is known");
  if (!doc.contains("objects") || !doc["objects"].is_array()) throw LoadError(file + ": expected \"objects\": [...]");
  auto scene = std::make_unique<Scene>(sceneName);
  scene->setDeferAwake(true);
  Builder b(*scene, file);
  const JsonNode& objs = doc["objects"];
  for (size_t i = 0; i < objs.size(); ++i) {
    b.pushPlace("objects[" + std::to_string(i) + "]");
    b.build(objs[i], nullptr);
    b.popPlace();
  }
  // Called once after the last object, so a reference in the first root can name an object in the
  // last.
  b.resolveAll();
  scene->setDeferAwake(false);
  if (wake) {
    Scene* prev = Scene::current();
    // Makes this the current scene while awake() code runs, so that code asking for
    // Scene::current() gets the scene it is in. The previous one is put back afterwards.
    Scene::setCurrent(scene.get());
    // A copy, because awake() code may add or remove roots during the loop.
    std::vector<Transform*> roots = scene->roots();
    for (Transform* r : roots) scene->wake(r->gameObject());
    Scene::setCurrent(prev);
  }
  return scene;
}

namespace {
// Writes a reference as {"ref": path} and a missing target as null.
struct DumpSave : SaveContext {
  Value refTo(const GameObject* go) override {
    if (!go) return nullptr;
    Value r = Value::object();
    r.set("ref", go->transform().path());
    return r;
  }
};
// Appends the object and then its descendants to one flat list, each identified by its path. Pose
// and scale are world values, unlike the local ones a description holds.
void dumpObject(const GameObject& go, JsonNode& out, SaveContext& s) {
  JsonNode o = JsonNode::object();
  const Transform& t = go.transform();
  o["path"] = t.path();
  o["active"] = go.activeInHierarchy();
  o["activeSelf"] = go.activeSelf();
  if (go.tag() != "Untagged") o["tag"] = go.tag();
  Vec3 p = t.position();
  o["position"] = {p.x, p.y, p.z};
  o["rotation"] = t.rotation();
  Vec3 sc = t.lossyScale();
  o["scale"] = {sc.x, sc.y, sc.z};
  JsonNode comps = JsonNode::array();
  for (auto& c : go.components()) {
    if (!c->isAlive()) continue;
    JsonNode cj = JsonNode::object();
    cj["type"] = c->typeInfo().name;
    cj["enabled"] = c->enabled();
    for (const FieldInfo* f : c->typeInfo().allFields()) cj[f->name] = toJson(f->write(static_cast<const void*>(c.get()), s));
    comps.push_back(std::move(cj));
  }
  o["components"] = std::move(comps);
  out.push_back(std::move(o));
  for (Transform* ch : t.children()) dumpObject(ch->gameObject(), out, s);
}
}  // namespace

// Writes every object, inactive ones included, for inspection rather than reloading: the "scene"
// key written here is one loadText() rejects.
void SceneLoader::dump(const Scene& scene, std::ostream& out) {
  JsonNode doc = JsonNode::object();
  doc["scene"] = scene.name();
  JsonNode objs = JsonNode::array();
  DumpSave s;
  for (Transform* r : scene.roots()) dumpObject(r->gameObject(), objs, s);
  doc["objects"] = std::move(objs);
  out << doc.dump(1) << "\n";
}

}  // namespace fw
