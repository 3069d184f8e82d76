// Physics shapes as outlines for the development-build overlay (F3).
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/window/window_frontend.h"

namespace fw {

namespace {
void physicsOutlines(const Scene& scene, std::vector<DebugLine>& out) {
  PhysicsWorld* world = PhysicsWorld::of(const_cast<Scene*>(&scene));
  if (!world) return;
  world->forEachShape([&](const PhysicsWorld::DebugShape& s) {
    // Triggers are yellow whether or not they are dynamic. Other dynamic shapes are green while
    // awake and grey-green while asleep; the rest are blue.
    Color c = s.trigger ? Color{1, 0.8f, 0.2f, 0.9f} : s.dynamic ? (s.awake ? Color{0.3f, 1, 0.4f, 0.9f} : Color{0.5f, 0.6f, 0.5f, 0.9f})
                                                                  : Color{0.4f, 0.7f, 1, 0.9f};
    if (s.kind == PhysicsWorld::DebugShape::Circle) {
      // The circle is drawn as 24 chords of 15 degrees, each starting where the one before ended.
      const int n = 24;
      for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        out.push_back({s.centre + Vec2{std::cos(a0), std::sin(a0)} * s.radius,
                       s.centre + Vec2{std::cos(a1), std::sin(a1)} * s.radius, c});
      }
      out.push_back({s.centre, s.centre + Vec2{s.radius, 0}, c});  // shows the spin
    } else {
      // The modulo closes the outline: with 4 points the last line runs from point 3 back to point
      // 0.
      for (size_t i = 0; i < s.points.size(); ++i) out.push_back({s.points[i], s.points[(i + 1) % s.points.size()], c});
    }
  });
}
}  // namespace

void installPhysicsDebugDrawing() { setDebugShapeSource(&physicsOutlines); }

}  // namespace fw
