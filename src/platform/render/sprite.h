#pragma once
// A sprite: an SVG file under assets/ (rasterised at the size it is drawn) or a picture made in
// code. Scene files give the path: "sprite": "sprites/hero/torso.svg", or
// {"path": "sprites/hero/torso.svg", "pivot": [0.5, 0], "pixelsPerUnit": 100}.
#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/image.h"
#include "platform/scene/type_info.h"

namespace fw {

class Sprite {
 public:
  Sprite() = default;
  // Path under the asset folder; the file is read (and checked) on first use.
  explicit Sprite(std::string path) : path_(std::move(path)) {}
  // A sprite showing a picture (the loading screen's capture); pivot in 0..1 of its size.
  static Sprite fromImage(std::shared_ptr<const Image> image, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

  bool empty() const { return path_.empty() && !image_; }
  explicit operator bool() const { return !empty(); }
  const std::string& path() const { return path_; }
  const std::shared_ptr<const Image>& image() const { return image_; }

  // Natural size in pixels (the SVG's own width/height, or the picture's); {0,0} if unreadable.
  Vec2 pixelSize() const;
  // Natural size in world units: pixelSize / pixelsPerUnit.
  Vec2 size() const { return pixelSize() / pixelsPerUnit; }

  Vec2 pivot{0.5f, 0.5f};  // 0..1, from the bottom-left corner
  float pixelsPerUnit = 100;

  bool operator==(const Sprite& o) const { return path_ == o.path_ && image_ == o.image_ && pivot == o.pivot; }

 private:
  std::string path_;
  std::shared_ptr<const Image> image_;
};

template <>
struct FieldTraits<Sprite> {
  static void read(Node j, Sprite& v, LoadContext& c);
  static Value write(const Sprite& v, SaveContext&);
};

}  // namespace fw
