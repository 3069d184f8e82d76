// Template files: any text is a template or a LoadError naming the file, also when a scene
// names it.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "platform/scene/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::useAssetsWith("templates/fuzz/input.json", fuzz::text(data, size));
  fw::Resources::clearCache();
  try {
    fw::Resources::loadTemplate("fuzz/input");
  } catch (const fw::LoadError& e) {
    if (std::string(e.what()).find("input.json") == std::string::npos) __builtin_trap();
  }
  fw::Resources::clearCache();
  try {
    fw::SceneLoader::loadText(R"({"version": 1, "objects": [{"template": "fuzz/input", "name": "T"}]})", "host.json",
                              "Host", false);
  } catch (const fw::LoadError&) {
  }
  fw::Log::clearRecent();
  return 0;
}
