#pragma once
// A curved rim for a flat rectangular wall: when it wakes it lays a cylinder along each edge and
// a sphere on each corner, all in the wall's own material (its art as the texture, lit), shrinks
// the face so the rim covers its edges, swaps the wall's box collider for one of three layouts,
// and removes itself. Nothing of it runs afterwards.
//
// - The wall is a unit rectangle drawn by its renderer and scaled to size (W x H world units),
//   at the top of the scene or under unscaled parents.
// - Shapes are new root objects on the default layer with the wall's tag; the rim is borderSize
//   thick (the cylinders' and spheres' diameter), centred on lines borderSize / 2 inside the
//   wall's outline.
// - Colliders: BigRect, one W x H box; BigPolygon, one twelve-point outline whose corners are cut
//   through the points 0.2 borderSize in from them; MultyCollider, a box on every cylinder and a
//   circle on every sphere (the rim's own outline).
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fallwise {

class Wall3DAdder : public fw::Component {
  FW_COMPONENT(Wall3DAdder)
 public:
  enum class ColliderMode { BigRect = 0, BigPolygon = 1, MultyCollider = 2 };

  float borderSize = 1;
  ColliderMode colliderMode = ColliderMode::MultyCollider;

  // The BigPolygon outline of a W x H wall, in the wall's unturned frame.
  static std::vector<fw::Vec2> polygonPoints(float W, float H, float border);

  void awake() override;
};

}  // namespace fallwise

FW_ENUM(fallwise::Wall3DAdder::ColliderMode, BigRect, BigPolygon, MultyCollider)
