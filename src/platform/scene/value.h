#pragma once
// The argument of a named message: nothing, or one plain value.
#include <string>
#include <variant>

namespace fw {

class GameObject;
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

}  // namespace fw
