// The scene loader: any text builds a scene or fails with a LoadError; nothing else escapes.
#include "fuzz_support.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene_loader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fw::Resources::setRoot(fuzz::assetsDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto scene = fw::SceneLoader::loadText(std::string(fuzz::text(data, size)), "fuzz.json", "Fuzz", false);
  } catch (const fw::LoadError&) {
  }
  fw::Log::clearRecent();
  return 0;
}
