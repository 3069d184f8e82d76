#pragma once
#include <string>

namespace fw {

// "Box2D 2.4.1, SDL 2.26.5 (built against 2.26.5), ..." for --version and bug reports: the
// versions the running binary is linked with, not only the ones it was compiled against.
std::string libraryVersions();

}  // namespace fw
