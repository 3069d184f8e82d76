#include "core/user_input.h"

#include <cmath>

#include "core/level_manager.h"
#include "core/physics_controller.h"
#include "platform/input/input.h"

namespace fallwise {

using Direction = LevelManager::Direction;

void UserInput::awake() {
  manager.reset(getComponent<LevelManager>());
  phControl.reset(getComponent<PhysicsController>());
}

void UserInput::update() {
  if (!manager) return;
  const bool escape = fw::Input::getKeyDown(fw::Key::Escape);
  if (manager->isGameEnded()) {
    // Only the pause request still goes through (and the level manager refuses it).
    if (escape) manager->pause();
    return;
  }

  if (fw::Input::getKeyDown(fw::Key::A)) manager->changeGravity(Direction::Left);
  else if (fw::Input::getKeyDown(fw::Key::D)) manager->changeGravity(Direction::Right);
  else if (fw::Input::getKeyDown(fw::Key::W)) manager->changeGravity(Direction::Up);
  else if (fw::Input::getKeyDown(fw::Key::S)) manager->changeGravity(Direction::Down);

  if (escape) {
    manager->pause();
    return;
  }

  if (fw::Input::touchCount() == 0) {
    swiping = false;
    return;
  }
  fw::Vec2 delta = fw::Input::touchDelta();
  if (delta.x == 0 && delta.y == 0) {
    swiping = false;  // a resting finger ends a swipe
    return;
  }
  if (!swiping) {
    swiping = true;
    lastPosition = fw::Input::touchPosition();
    return;
  }
  fw::Vec2 d = fw::Input::touchPosition() - lastPosition;
  if (phControl && phControl->use360gravity) {
    manager->setGravity(d);
    return;
  }
  // Ties count as vertical.
  if (std::fabs(d.x) > std::fabs(d.y)) manager->changeGravity(d.x > 0 ? Direction::Right : Direction::Left);
  else manager->changeGravity(d.y > 0 ? Direction::Up : Direction::Down);
}

}  // namespace fallwise

using fallwise::UserInput;
FW_REGISTER(UserInput, fw::Component) {
  t.field("swiping", &UserInput::swiping);
  t.field("lastPosition", &UserInput::lastPosition);
}
