#pragma once
// Orthographic cameras. A camera looks down -z from its object's position; it shows
// `orthographicSize` world units above and below its centre and as much sideways as the target's
// aspect gives. Cameras draw in order of `depth` (larger later, on top); the one tagged
// "MainCamera" (else the first enabled one) is the main camera.
//
// Scene files: {"type": "Camera", "orthographicSize": 5, "backgroundColor": "#203040",
//               "depth": 0, "cullingMask": ["Default", "Stars"], "clearBackground": true}
// cullingMask is a list of layer names (or a number, the bit mask); missing means every layer.
#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/image.h"
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fw {

struct LayerMask {
  uint32_t bits = 0xffffffffu;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

class Camera : public Component {
  FW_COMPONENT(Camera)
 public:
  float orthographicSize = 5;  // half the visible height, world units
  Color backgroundColor{0.12f, 0.14f, 0.18f, 1};
  bool clearBackground = true;  // false: draws over the cameras before it
  float depth = 0;
  LayerMask cullingMask;

  // The main camera of the running scene (or of `scene`), or null.
  static Camera* main();
  static Camera* main(const Scene& scene);
  // Enabled cameras on active objects of the scene, in drawing order.
  static std::vector<Camera*> allCameras(const Scene& scene);

  // Target size in pixels: the window (Screen::width/height).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // Conversions for a target of the camera's pixel size; screen pixels have y up.
  Vec2 worldToScreenPoint(Vec2 world) const;
  Vec2 screenToWorldPoint(Vec2 screen) const;
  // Visible world rectangle: centre +- (halfWidth, orthographicSize).
  float halfWidth() const { return orthographicSize * aspect(); }

  // Renders this camera's view once (world only, no UI) into an off-screen target of the given
  // size (default: the camera's pixel size) and reads it back.
  Image renderToImage(int width = 0, int height = 0) const;
};

template <>
struct FieldTraits<LayerMask> {
  static void read(Node j, LayerMask& v, LoadContext& c);
  static Value write(const LayerMask& v, SaveContext&);
};

}  // namespace fw
