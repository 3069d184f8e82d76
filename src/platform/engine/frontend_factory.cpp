#include "platform/engine/frontend.h"

namespace fw {

std::unique_ptr<Frontend> createFrontend(const FrontendOptions&) { return std::make_unique<Frontend>(); }

}  // namespace fw
