#pragma once
// Calls a component's hook so that a failure in one component is logged and the frame goes on.
#include <exception>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_info.h"

namespace fw {

template <class F>
void guardedCall(Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(fw::format("{0}.{1} on \"{2}\" failed: {3}", c.typeInfo().name, what, c.gameObject().name(), e.what()));
  } catch (...) {
    Log::error(fw::format("{0}.{1} on \"{2}\" failed", c.typeInfo().name, what, c.gameObject().name()));
  }
}

}  // namespace fw
