#pragma once
// Things drawn in the world: sprites, shaded primitives, point lights (drawables, drawable.h).
//
// Draw order: larger z is further away and drawn first; equal z by `sortingOrder` (larger on
// top), then by creation order. Everything follows its object's world pose; objects inactive in
// the hierarchy and disabled renderers draw nothing. Cameras skip objects whose layer is not in
// their culling mask. A renderer may be clipped to a SpriteMask's rectangle.
#include <string>

#include "platform/math/vec.h"
#include "platform/render/drawable.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/scene.h"

namespace fw {

// A clipping window for renderers: a rectangle of `size` world units (before the object's scale)
// centred on its object and turned with it. Renderers that name it as their `mask` with
// VisibleInsideMask show only the part of themselves inside it. It draws nothing itself; while it
// is inactive, disabled or gone, the renderers it clips show nothing at all.
// Scene files: {"type": "SpriteMask", "size": [12, 1]}
class SpriteMask : public Component {
  FW_COMPONENT(SpriteMask)
 public:
  Vec2 size{1, 1};

  // The rectangle's world corners, counter-clockwise from the bottom left.
  void corners(Vec2 out[4]) const;
};

// Anything with a material that a camera draws.
class Renderer : public Drawable {
  FW_COMPONENT(Renderer)
 public:
  enum class MaskInteraction { None, VisibleInsideMask };

  Material material;      // this object's own copy
  int sortingOrder = 0;   // among renderers at the same depth, larger is drawn later (on top)
  // Scene files: "maskInteraction": "VisibleInsideMask", "mask": {"ref": "Belt/Mask"}
  MaskInteraction maskInteraction = MaskInteraction::None;
  Ref<SpriteMask> mask;

  // Unity-style name for the same copy.
  Material& sharedMaterial() { return material; }

  int drawOrder() const override { return sortingOrder; }

 protected:
  // Sets the context's clip to this renderer's mask; false when nothing of it may show.
  bool clipToMask(DrawContext& ctx) const;
};

// Scene files: {"type": "SpriteRenderer", "sprite": "sprites/demo/star.svg", "color": "#ffcc00",
//               "size": [2, 2], "flipX": false, "flipY": false, "sortingOrder": 0,
//               "material": {...}}
class SpriteRenderer : public Renderer {
  FW_COMPONENT(SpriteRenderer)
 public:
  Sprite sprite;
  Color color = Color::white();  // multiplied with the material's "_Color"
  bool flipX = false, flipY = false;
  // Size in world units before the object's scale; {0, 0} means the sprite's natural size.
  Vec2 size{0, 0};

  // The drawn size in world units, before the object's scale.
  Vec2 drawSize() const;

  void draw(DrawContext& ctx) override;
};

// A sprite repeated along the longer side of its rectangle, so decorated art keeps its shape on a
// bar of any length. The rectangle (drawSize() x the object's scale) is cut into n equal tiles
// along its longer side, n = max(1, round(long / (short x tileAspect))); each tile is the short
// side across. Art for wide rectangles is drawn wide (tileAspect = its width over its height),
// art for tall ones tall (tileAspect = its height over its width). Every tile shares one raster.
// Scene files: {"type": "TiledSprite", "sprite": "sprites/walls/x.svg", "size": [1, 1],
//               "tileAspect": 2}
class TiledSprite : public SpriteRenderer {
  FW_COMPONENT(TiledSprite)
 public:
  float tileAspect = 1;

  // Tiles along the longer side (at least 1).
  int tileCount() const;

  void draw(DrawContext& ctx) override;
};

// Scene files: {"type": "PointLight", "color": [1, 0.9, 0.4], "intensity": 5, "range": 7}
// Drawn as an additive glow of radius `range` around the object; brighter with intensity.
class PointLight : public Drawable {
  FW_COMPONENT(PointLight)
 public:
  Color color = Color::white();
  float intensity = 1;
  float range = 5;

  void draw(DrawContext& ctx) override;
};

// Cylinder (diameter 1, height 2 along local y) and sphere (diameter 1) shapes, drawn as
// shaded 2D shapes in the material's "_Color"; Quad is a flat unit square.
// With a "_MainTex" in the material, a cylinder or sphere is drawn as a lit, textured mesh: the
// texture wraps across the cylinder and repeats along it in square tiles, and covers the sphere's
// disc; light comes from the upper left of the screen whatever the shape's turn.
// Scene files: {"type": "Primitive", "shape": "Sphere", "material": {"_Color": "#8090a0"}}
class Primitive : public Renderer {
  FW_COMPONENT(Primitive)
 public:
  enum class Shape { Quad, Cylinder, Sphere };
  Shape shape = Shape::Quad;

  // A new root object (or child of `parent`) carrying one primitive, named after the shape.
  static GameObject* create(Scene& scene, Shape shape, Transform* parent = nullptr);

  void draw(DrawContext& ctx) override;

 private:
  void drawTexturedCylinder(DrawContext& ctx, const Sprite& tex);
  void drawTexturedSphere(DrawContext& ctx, const Sprite& tex);
};

}  // namespace fw

FW_ENUM(fw::Primitive::Shape, Quad, Cylinder, Sphere)
FW_ENUM(fw::Renderer::MaskInteraction, None, VisibleInsideMask)
