#pragma once
// Engine-internal layout helpers shared by the pointer pass and the UI drawing.
#include <utility>
#include <vector>

#include "platform/ui/ui.h"

namespace fw::ui {

ElementPlacement canvasPlacement(const Canvas& c, int w, int h);
ElementPlacement placeChildOf(const ElementPlacement& parent, const GameObject& go);
// Every element of the shown canvases in drawing order (canvases by sortOrder, then tree
// order), laid out for a w x h target.
// With `hiddenToo`, also the elements of inactive objects and canvases, as they would be placed
// once shown (to ready their pictures ahead).
std::vector<std::pair<GameObject*, ElementPlacement>> shownElements(Scene& scene, int w, int h, bool hiddenToo = false);
// Where the pointer was last seen over the window (pixels, y up); false when never.
bool hoverPosition(Vec2& out);

}  // namespace fw::ui
