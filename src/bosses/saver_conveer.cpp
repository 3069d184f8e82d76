/*
 * Records four positions for the scrolling level and restores them with gravity reset to Down. The
 * wall and the field are reached through their static instances; one that is absent is skipped on
 * both save and load.
 */
#include "bosses/saver_conveer.h"

#include "core/level_manager.h"
#include "core/screen_utils.h"
#include "mechanisms/conveyor.h"
#include "objects/moving_wall.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"

namespace fallwise {

FW_REGISTER(SaverConveer, SaverBoss) {}

void SaverConveer::saveState() {
  auto s = newSave<State>();
  s->playerPos = heroPosition();
  if (fw::Camera* cam = fw::Camera::main(scene())) s->cameraPos = cam->transform().position();
  if (MovingWall::instance) s->wallPos = MovingWall::instance->transform().position();
  if (ConveerField::instance) s->fieldPos = ConveerField::instance->transform().position();
}

void SaverConveer::loadState() {
  auto s = ownSave<State>();
  if (!s) return;
  if (disk) scene().destroy(disk.get());
  if (LevelManager* lm = manager()) lm->changeGravity(LevelManager::Direction::Down);
  placeHero(s->playerPos);
  if (fw::Camera* cam = fw::Camera::main(scene())) {
    // A camera with a MovingCamera is moved through that component; the plain position is written
    // when there is none.
    if (auto* moving = cam->gameObject().getComponent<MovingCamera>()) moving->shiftAll(s->cameraPos);
    else cam->transform().setPosition(s->cameraPos);
  }
  if (MovingWall::instance) MovingWall::instance->transform().setPosition(s->wallPos);
  // Of the saved field position, x alone is used.
  if (ConveerField::instance) ConveerField::instance->setFront(s->fieldPos.x);
}

}  // namespace fallwise
