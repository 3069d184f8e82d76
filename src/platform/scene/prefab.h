#pragma once
// A template object: a stored object tree (a file under assets/templates/) or a live scene object,
// cloned into the scene with Scene::instantiate.
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/type_info.h"

namespace fw {

struct TemplateData;  // platform/scene/template_data.h

class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
  explicit Prefab(GameObject* live) : live_(live) {}

  bool valid() const { return data_ || live_; }
  explicit operator bool() const { return valid(); }
  const std::shared_ptr<const TemplateData>& data() const { return data_; }
  GameObject* live() const { return live_.get(); }
  std::string name() const;
  // Whether the template's own root object (not a child) carries a component of `type` or of a
  // type derived from it; false for an empty template or an unknown type name.
  bool rootHas(std::string_view type) const;
  bool operator==(const Prefab& o) const { return data_ == o.data_ && live_ == o.live_; }

  // Remapping keeps a live template pointing into a cloned tree, like any other reference.
  Ref<GameObject>& liveRef() { return live_; }

 private:
  std::shared_ptr<const TemplateData> data_;
  Ref<GameObject> live_;
};

// "Path/Under/templates" for a stored template, {"ref": path} for a scene object, or null.
template <>
struct FieldTraits<Prefab> {
  static void read(Node j, Prefab& v, LoadContext& c);
  static Value write(const Prefab& v, SaveContext& s);
  static void remap(Prefab& v, const RemapFn& f) {
    if (GameObject* g = v.live()) v.liveRef().reset(static_cast<GameObject*>(f(g)));
  }
};

}  // namespace fw
