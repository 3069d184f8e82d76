#include "ui/social_seam.h"

namespace fallwise::social {
// Stand-in until the platform's social SDK layer lands.
void init(const std::string&, const std::string&) {}
}  // namespace fallwise::social
