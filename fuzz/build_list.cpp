// build.json: the scene list, and resolving its names.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "platform/scene/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::useAssetsWith("data/build.json", fuzz::text(data, size));
  // Clears what the loader kept from the previous input, so that buildList() reads the file just
  // written and not an earlier list.
  fw::SceneLoader::resetCaches();
  for (const std::string& name : fw::SceneLoader::buildList()) (void)fw::SceneLoader::resolve(name);
  fw::Log::clearRecent();
  return 0;
}
