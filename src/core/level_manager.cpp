#include "core/level_manager.h"

#include "core/ground_indicator.h"
#include "core/level_sounds.h"
#include "core/physics_controller.h"

namespace fallwise {

void LevelManager::AddOnInit(fw::Task callback) {
  if (!instance) {
    onInitCallbacks.push_back(std::move(callback));
    return;
  }
  instance->startTask(std::move(callback));
}

void LevelManager::resetForTests() {
  instance = nullptr;
  onInitCallbacks.clear();
}

PhysicsController* LevelManager::physics() const { return phys.get(); }

void LevelManager::awake() {}
void LevelManager::update() {}
void LevelManager::onDestroy() {
  if (instance == this) instance = nullptr;
}
void LevelManager::initPlayer(fw::GameObject*) {}
void LevelManager::changeGravity(Direction) {}
void LevelManager::setGravity(fw::Vec2) {}
void LevelManager::shakeAll(float) {}
void LevelManager::ballInTarget() {}
void LevelManager::ballDamage() {}
void LevelManager::pause() {}
void LevelManager::reloadClick() {}
void LevelManager::reloadFullClick() {}
void LevelManager::nextLevelClick() {}
void LevelManager::toMenu() {}
void LevelManager::showChangePersMenu() {}
void LevelManager::dataDiskFound(DataDisk*) {}
void LevelManager::showMessage(const std::string&) {}
void LevelManager::startUp() {}
void LevelManager::lookupLevel() {}
fw::Task LevelManager::shake(float) { co_return; }
fw::Task LevelManager::stopPhysicsForMenu() { co_return; }
fw::Task LevelManager::winAfterDelay() { co_return; }
fw::Task LevelManager::failMenuAfterDelay() { co_return; }
LevelSounds* LevelManager::sounds() const { return getComponent<LevelSounds>(); }

}  // namespace fallwise

using fallwise::LevelManager;
FW_REGISTER(LevelManager, fw::Component) {
  t.field("movableBg", &LevelManager::movableBg);
  t.field("maxBgShift", &LevelManager::maxBgShift);
  t.field("levelMap", &LevelManager::levelMap);
  t.field("succMenu", &LevelManager::succMenu);
  t.field("failMenu", &LevelManager::failMenu);
  t.field("persAndShine", &LevelManager::persAndShine);
  t.field("pauseMenu", &LevelManager::pauseMenu);
  t.field("levelUI", &LevelManager::levelUI);
  t.field("startGravityDirection", &LevelManager::startGravityDirection);
  t.field("minimumShake", &LevelManager::minimumShake);
  t.field("tutorPref", &LevelManager::tutorPref);
  t.field("playerPrefs", &LevelManager::playerPrefs);
  t.field("gRadiusIndicator", &LevelManager::gRadiusIndicator);
  t.field("pauseBtn", &LevelManager::pauseBtn);
  t.field("expectDirection", &LevelManager::expectDirection);
  t.field("gravityDirection", &LevelManager::gravityDirection);
  t.field("useSuccMenu", &LevelManager::useSuccMenu);
  t.field("selfZone", &LevelManager::selfZone);
  t.field("selfLevel", &LevelManager::selfLevel);
  t.field("nextWasClosed", &LevelManager::nextWasClosed);
  t.field("shakeTime", &LevelManager::shakeTime);
  t.message("ballInTarget", &LevelManager::ballInTarget);
  t.message("ballDamage", &LevelManager::ballDamage);
  t.message("pause", &LevelManager::pause);
  t.message("reloadClick", &LevelManager::reloadClick);
  t.message("reloadFullClick", &LevelManager::reloadFullClick);
  t.message("nextLevelClick", &LevelManager::nextLevelClick);
  t.message("toMenu", &LevelManager::toMenu);
  t.message("showChangePersMenu", &LevelManager::showChangePersMenu);
}
