/*
 * Stores a material's properties in four maps, one per value type, and converts them to and from
 * scene data. Lookups return a fallback for a missing name instead of adding it. Scene data
 * carries no type tags, so read() picks the map from the key and the form of the value; write()
 * puts the maps back into one flat object.
 */
#include "platform/render/material.h"

namespace fw {

bool Material::hasProperty(const std::string& n) const {
  return colors_.count(n) || floats_.count(n) || vectors_.count(n) || textures_.count(n);
}
Color Material::getColor(const std::string& n, Color fallback) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? fallback : it->second;
}
float Material::getFloat(const std::string& n, float fallback) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? fallback : it->second;
}
Vec4 Material::getVector(const std::string& n, Vec4 fallback) const {
  auto it = vectors_.find(n);
  return it == vectors_.end() ? fallback : it->second;
}
Sprite Material::getTexture(const std::string& n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? Sprite() : it->second;
}

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
  // The length test comes first, as the subtraction would wrap around for a suffix longer than s.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

void FieldTraits<Material>::read(Node j, Material& v, LoadContext& c) {
  if (!j.isObject()) detail::expected(c, "an object of material properties", j);
  // Starts from a fresh material, so properties set before loading do not survive.
  v = Material();
  for (auto m : j.members()) {
    const std::string& k = m.key;
    Node val = m.value;
    c.pushPlace("." + k);
    // The order of the tests decides the type. A plain number is a float even under a name ending
    // in "Color"; [1, 0, 0, 1] is a colour under "_TintColor" but a vector under "_Offset".
    if (k == "shader") {
      FieldTraits<Material::Shader>::read(val, v.shader, c);
    } else if (val.isNumber()) {
      v.setFloat(k, detail::readFloat(val, c));
    } else if (endsWith(k, "Color") || (val.isText() && val.asText().rfind('#', 0) == 0)) {
      Color col;
      FieldTraits<Color>::read(val, col, c);
      v.setColor(k, col);
    } else if (val.isList()) {
      Vec4 vec;
      if (val.size() != 4) detail::expected(c, "[x, y, z, w]", val);
      FieldTraits<Vec4>::read(val, vec, c);
      v.setVector(k, vec);
    } else if (val.isText() || val.isObject()) {
      Sprite s;
      FieldTraits<Sprite>::read(val, s, c);
      v.setTexture(k, s);
    } else {
      detail::expected(c, "a number, colour, vector or texture path", val);
    }
    c.popPlace();
  }
}

Value FieldTraits<Material>::write(const Material& v, SaveContext& s) {
  Value o = Value::object();
  o.set("shader", FieldTraits<Material::Shader>::write(v.shader, s));
  for (auto& [k, col] : v.colors()) o.set(k, FieldTraits<Color>::write(col, s));
  for (auto& [k, f] : v.floats()) o.set(k, f);
  for (auto& [k, vec] : v.vectors()) o.set(k, FieldTraits<Vec4>::write(vec, s));
  for (auto& [k, t] : v.textures()) o.set(k, FieldTraits<Sprite>::write(t, s));
  return o;
}

}  // namespace fw
