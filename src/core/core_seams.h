#pragma once
// Stand-ins for facilities of the level core's neighbours that are not in the tree yet. Each goes
// as soon as the real one lands; nothing outside src/core uses this file.
#include "platform/scene/scene.h"

namespace fallwise::seam {

// The main camera's object, until the renderer's camera lands.
inline fw::GameObject* mainCamera(fw::Scene& s) {
  if (auto* c = s.find("Main Camera")) return c;
  return s.find("Camera");
}

}  // namespace fallwise::seam
