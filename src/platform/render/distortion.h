#pragma once
// A screen-space lens: the pixels already drawn behind it are redrawn displaced around its
// centre. Positive "_DistortionStrength" swells them outward like a magnifying bubble, negative
// pinches them toward the centre; 0 leaves the frame untouched. It reads what is under it, so it
// must sit in front of (at a smaller z than) what it bends.
//
// Scene files: {"type": "Distortion", "radius": 1.5,
//               "material": {"shader": "Distortion", "_DistortionStrength": 0.5}}
#include "platform/render/renderer.h"

namespace fw {

class RenderDevice;

class Distortion : public Renderer {
  FW_COMPONENT(Distortion)
 public:
  float radius = 1;  // world units before the object's scale (the larger of x and y)

  float strength() const { return material.getFloat("_DistortionStrength"); }
  // Radius on screen in world units, after the object's scale.
  float worldRadius() const;

  void draw(DrawContext& ctx) override;
};

// Engine-internal: reads back the disc of `radiusPx` around pixel (cx, cy) of the render target
// and redraws it displaced (bilinear, on the CPU: exact and alike on every target). Strengths
// beyond ±1.5 are held there.
void drawLens(RenderDevice& d, float cx, float cy, float radiusPx, float strength);

// The source offset the lens samples for a point at distance fraction r (0 at the centre, 1 at
// the rim) from the centre: the point shows what lies at r × lensScale(r, strength). 1 at and
// beyond the rim, below 1 inside for a swell, above 1 for a pinch.
float lensScale(float r, float strength);

}  // namespace fw
