#pragma once
// The spine of a level: catalogue lookup, hero placement, gravity turns, background drift, camera
// shake, and the outcome flows (win, fail, pause, restart, next level, back to the menu). One per
// level scene; other components reach it, and learn what happens in the level, through the
// scene's LevelSession (core/level_session.h).
#include <cstdint>
#include <string>
#include <vector>

#include "core/gravity_direction.h"
#include "platform/math/vec.h"
#include "platform/scene/prefab.h"
#include "platform/scene/type_info.h"
#include "platform/time/task.h"
#include "tutorial/tutorial.h"

namespace fallwise {

class PhysicsController;
class GroundIndicator;
class LevelSounds;
class PlayerDoll;
class PlayerEvents;
class StartStopAnim;
class DataDisk;
class LevelSession;

class LevelManager : public fw::Component {
  FW_COMPONENT(LevelManager)
 public:
  using Direction = GravityDirection;

  // Settings (level scenes).
  fw::Ref<fw::GameObject> movableBg;
  fw::Vec2 maxBgShift{};
  fw::TextAsset levelMap;
  fw::Ref<fw::GameObject> succMenu;
  fw::Ref<fw::GameObject> failMenu;
  fw::Ref<fw::GameObject> persAndShine;
  fw::Ref<fw::GameObject> pauseMenu;
  fw::Ref<fw::GameObject> levelUI;
  std::vector<Tutorial::Preset> tutors;  // windows shown at level start
  Direction startGravityDirection = Direction::Down;
  float minimumShake = 0.05f;
  fw::Prefab tutorPref;
  std::vector<fw::Prefab> playerPrefs;  // indexed by LocalSettings::PlayerType
  fw::Prefab gRadiusIndicator;
  fw::Ref<fw::GameObject> pauseBtn;
  // When not Zero, the only direction a direction change accepts (hand hints set it).
  Direction expectDirection = Direction::Zero;

  // Run-time state.
  fw::Ref<fw::GameObject> player;
  fw::Ref<PlayerDoll> playerDoll;
  fw::Ref<PlayerEvents> playerEvents;
  fw::Ref<fw::GameObject> boss;
  fw::Ref<fw::GameObject> target;
  Direction gravityDirection = Direction::Zero;
  bool useSuccMenu = true;
  fw::Ref<GroundIndicator> groundIndicator;
  std::vector<fw::Ref<StartStopAnim>> startStop;
  fw::Ref<fw::GameObject> activeTutor;
  bool tutorHiddenByPause = false;  // the pause menu put the tutorial window aside
  fw::Ref<PhysicsController> phys;
  fw::Vec3 cameraPos{};
  fw::Vec3 movableBgSp{};
  int selfZone = 0;
  int selfLevel = 0;
  bool nextWasClosed = false;
  bool secondInitCall = false;
  bool ballDamaged = false;
  bool failCalled = false;
  bool finishCalled = false;
  bool winCalled = false;
  bool pauseFlag = false;
  // A "Show me" demonstration (DemoPlayer): its win opens, saves and reports nothing.
  bool demo = false;
  float shakeTime = 1;
  float maximumMagnitude = 1;
  fw::TaskHandle shaker;

  PhysicsController* physics() const;
  LevelSession& session() const;
  bool isGameEnded() const { return ballDamaged || winCalled; }

  void initPlayer(fw::GameObject* o);
  void changeGravity(Direction direct);
  void setGravity(fw::Vec2 direction);  // free-direction mode only; no checks
  void shakeAll(float force);

  // What the level's objects hand in.
  void setTarget(fw::GameObject* exit);  // the exit, when it joins the level
  void setBoss(fw::GameObject* b) { boss = b; }
  void setGroundIndicator(GroundIndicator* indicator);
  void addStartStop(StartStopAnim* anim);
  void setActiveTutor(fw::GameObject* window);
  void setExpectDirection(Direction d) { expectDirection = d; }
  void setUseSuccMenu(bool on) { useSuccMenu = on; }
  // Hands the drifting background over (to the auto-scroll camera) and stops drifting it here.
  fw::Ref<fw::GameObject> takeMovableBg();

  // Outcome and navigation.
  void ballInTarget();
  void ballDamage();
  void pause();
  void reloadClick();
  void reloadFullClick();
  void nextLevelClick();
  void toMenu();
  void showChangePersMenu();
  // A data disk was collected: the saver on this object (SaverBoss) records a checkpoint.
  void dataDiskFound(DataDisk* dd);
  void showMessage(const std::string& key);

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void startUp();
  void lookupLevel();
  fw::Task shake(float startTime);
  fw::Task stopPhysicsForMenu();
  fw::Task winAfterDelay();
  fw::Task failMenuAfterDelay();
  LevelSounds* sounds() const;
};

}  // namespace fallwise
