#pragma once
// Scene files: JSON under assets/scenes/. A scene's name is its path there without ".json";
// the last part alone finds the same scene.
//
//   {"version": 1, "objects": [ {object}, ... ]}
//   object: {"name", "tag", "layer", "active", "position": [x, y, z?], "rotation": degrees,
//            "scale": [x, y, z?] | s, "components": [{"type": "T", "enabled": b, field: value}],
//            "children": [object]}
//   template instance: {"template": "heroes/Man", name/tag/layer/active/pose as above,
//            "overrides": [{"path": "Torso", "type": "T", field: value} |
//                          {"path": "Torso", "active": b, "position": [..], ...}],
//            "children": [object]}   (extra children)
//   references: {"ref": "Root/Child"} from a scene root; inside a template file the path is
//            relative to the template's root and "." is the root itself.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/resources.h"
#include "platform/scene/scene.h"

namespace fw {

class SceneLoader {
 public:
  // Full scene name for a full or last-part name; empty when no such scene exists.
  static std::string resolve(const std::string& name);
  // The scene list of assets/data/build.json (position 0 the start scene).
  static const std::vector<std::string>& buildList();
  static void resetCaches();

  // Builds and wakes the whole scene; throws LoadError and leaves nothing behind on any fault.
  // `wake` false leaves the objects un-woken (for checks and tools).
  static std::unique_ptr<Scene> load(const std::string& name, bool wake = true);
  static std::unique_ptr<Scene> loadText(const std::string& text, const std::string& file,
                                         const std::string& sceneName, bool wake = true);

  // Objects as JSON: path, active flag, world pose and components with their reflected fields.
  static void dump(const Scene& scene, std::ostream& out);
};

}  // namespace fw
