#pragma once
// The argument of a named message: nothing, one plain value, a scene object or a component.
// Pointers are only valid for the duration of the call: receivers keep a Ref, never the pointer.
#include <string>
#include <variant>

namespace fw {

class GameObject;
class Component;
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*, Component*>;

}  // namespace fw
