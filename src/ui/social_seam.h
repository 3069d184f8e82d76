#pragma once
// Start of the social analytics SDK: initialise with the app id and locale, then report the
// app's activation once it says it is ready.
#include <string>

namespace fallwise::social {
void init(const std::string& appId, const std::string& locale);
}
