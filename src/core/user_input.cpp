#include "core/user_input.h"

#include <cmath>
#include <optional>

#include "core/level_manager.h"
#include "core/physics_controller.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "platform/window/display.h"
#include "progress/user_settings.h"
#include "ui/settings_menu.h"

namespace fallwise {

using Direction = LevelManager::Direction;

void UserInput::awake() {
  manager.reset(getComponent<LevelManager>());
  phControl.reset(getComponent<PhysicsController>());
}

void UserInput::update() {
  if (!manager) return;
  // The settings screen over the pause menu takes every key and click.
  if (SettingsMenu::isOpenIn(scene())) return;
  using Action = UserSettings::Action;
  const UserSettings& keys = userSettings();
  auto pressed = [&](Action a, fw::Key pad) {
    return fw::Input::getScancodeDown(keys.key(a)) || fw::Input::getKeyDown(pad);
  };
  // Escape pauses whatever else is bound; the pause binding is a second key for it.
  const bool escape = fw::Input::getKeyDown(fw::Key::Escape) || fw::Input::getScancodeDown(keys.key(Action::Pause));
  if (manager->isGameEnded()) {
    // Only the pause request still goes through (and the level manager refuses it).
    if (escape) manager->pause();
    return;
  }
  // The window lost the focus during play: the pause menu, as Escape would open it.
  if (fw::Display::focusLost() && !manager->pauseFlag) {
    manager->pause();
    return;
  }

  // A menu on the screen (pause, character, tutorial window) moves its focus with these keys;
  // it is looked for only when one of them is down.
  std::optional<Direction> turn;
  if (pressed(Action::Left, fw::Key::PadLeft)) turn = Direction::Left;
  else if (pressed(Action::Right, fw::Key::PadRight)) turn = Direction::Right;
  else if (pressed(Action::Up, fw::Key::PadUp)) turn = Direction::Up;
  else if (pressed(Action::Down, fw::Key::PadDown)) turn = Direction::Down;
  if (turn && !fw::ui::UISystem::activeNavigation(scene())) manager->changeGravity(*turn);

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
