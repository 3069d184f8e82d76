#pragma once
// Materials: a shader kind plus named properties. Each renderer holds its own copy, so setting a
// property on one object's material never changes another's ("_Color", "_DistortionStrength").
//
// Scene files: "material": {"shader": "Sprite" | "Distortion" | "Additive",
//                           "_Color": [r, g, b, a], "_DistortionStrength": 0.3,
//                           "_Offset": [x, y, z, w], "_MainTex": "sprites/x.svg"}
// Numbers are floats, 4-number arrays are vectors unless the name ends in "Color", strings are
// textures.
#include <map>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/type_info.h"

namespace fw {

class Material {
 public:
  enum class Shader { Sprite, Distortion, Additive };

  Material() = default;
  explicit Material(Shader s) : shader(s) {}

  Shader shader = Shader::Sprite;

  bool hasProperty(const std::string& name) const;
  void setColor(const std::string& name, Color c) { colors_[name] = c; }
  Color getColor(const std::string& name, Color fallback = Color::white()) const;
  void setFloat(const std::string& name, float f) { floats_[name] = f; }
  float getFloat(const std::string& name, float fallback = 0) const;
  void setVector(const std::string& name, Vec4 v) { vectors_[name] = v; }
  Vec4 getVector(const std::string& name, Vec4 fallback = {}) const;
  void setTexture(const std::string& name, Sprite s) { textures_[name] = std::move(s); }
  Sprite getTexture(const std::string& name) const;

  // "_Color", white when unset: tints whatever the renderer draws. Set every frame by fading
  // things, so its name is made once, not per call.
  static const std::string& colorName() {
    static const std::string name = "_Color";
    return name;
  }
  Color color() const { return getColor(colorName()); }
  void setColor(Color c) { setColor(colorName(), c); }

  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Vec4>& vectors() const { return vectors_; }
  const std::map<std::string, Sprite>& textures() const { return textures_; }

  bool operator==(const Material&) const = default;

 private:
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::map<std::string, Vec4> vectors_;
  std::map<std::string, Sprite> textures_;
};

template <>
struct FieldTraits<Material> {
  static void read(Node j, Material& v, LoadContext& c);
  static Value write(const Material& v, SaveContext& s);
};

}  // namespace fw

FW_ENUM(fw::Material::Shader, Sprite, Distortion, Additive)
