#include "app/services.h"

#include "app/command_line.h"

namespace fw {

bool startServices(const CommandLine&, std::string&) { return true; }
void stopServices() {}
bool startSceneHandlesOverride() { return true; }

}  // namespace fw
