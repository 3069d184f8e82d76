#pragma once
// A stored template's description, as the scene loader keeps it. Engine sources and tests only.
#include <string>

#include "platform/json/json_node.h"
#include "platform/scene/prefab.h"

namespace fw {

struct TemplateData {
  std::string name;  // path under assets/templates/ without ".json"
  std::string file;  // for messages
  JsonNode root;     // the root object's description
};

// Building one object description into a scene (used by scene loading and template clones).
GameObject* buildFromDescription(Scene& scene, const JsonNode& desc, const std::string& file,
                                 Transform* parent);

}  // namespace fw
