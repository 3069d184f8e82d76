#pragma once

#include <string>

namespace fw {

// The SVG text with every gradient measured on its shape's bounding box (the default units)
// given its coordinates as percentages: x2="1" becomes x2="100%". The SVG library reads a plain
// number there as a length in pixels from the box's corner, so a gradient meant to run across
// the shape ran across its first pixel and the shape came out one flat colour. Gradients in
// user space, and coordinates that already carry a unit, are left as they are.
std::string svgBoxGradientsAsPercent(const std::string& svg);

}  // namespace fw
