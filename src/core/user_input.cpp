#include "core/user_input.h"

#include "core/level_manager.h"
#include "core/physics_controller.h"

namespace fallwise {

void UserInput::awake() {
  manager.reset(getComponent<LevelManager>());
  phControl.reset(getComponent<PhysicsController>());
}
void UserInput::update() {}

}  // namespace fallwise

using fallwise::UserInput;
FW_REGISTER(UserInput, fw::Component) {}
