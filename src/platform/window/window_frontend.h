#pragma once
// The SDL window (or off-screen surface) behind Frontend; created by createFrontend.
#include <memory>

#include "platform/engine/frontend.h"
#include "platform/input/input.h"

namespace fw {

std::unique_ptr<Frontend> createWindowFrontend(const FrontendOptions& opts);
std::unique_ptr<Frontend> createOffscreenFrontend(const FrontendOptions& opts);

// Outlines physics shapes in the F3 overlay of development builds.
void installPhysicsDebugDrawing();

}  // namespace fw
