#pragma once
// The side gravity pulls to (one byte, as stored in scenes and checkpoints).
#include <cstdint>

#include "platform/scene/enum_names.h"

namespace fallwise {

enum class GravityDirection : uint8_t { Up = 0, Down = 1, Left = 2, Right = 3, Zero = 4 };

}  // namespace fallwise

FW_ENUM(fallwise::GravityDirection, Up, Down, Left, Right, Zero)
