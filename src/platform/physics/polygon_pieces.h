#pragma once
// Splitting a simple polygon outline into convex pieces Box2D accepts (at most 8 corners each,
// counter-clockwise, no slivers).
#include <vector>

#include "platform/math/vec.h"

namespace fw::physics_detail {

using Outline = std::vector<Vec2>;

float signedArea(const Outline& p);
// Pieces of `outline` (either winding); empty when it encloses no area.
std::vector<Outline> convexPieces(Outline outline);
// Even-odd point test.
bool pointInOutline(const Outline& p, Vec2 q);

}  // namespace fw::physics_detail
