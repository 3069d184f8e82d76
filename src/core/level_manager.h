#pragma once
// The spine of a level: catalogue lookup, hero placement, start-of-level callbacks, gravity
// turns, background drift, camera shake, and the outcome flows (win, fail, pause, restart, next
// level, back to the menu). One per level scene; reach it through LevelManager::instance.
#include <cstdint>
#include <string>
#include <vector>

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

class LevelManager : public fw::Component {
  FW_COMPONENT(LevelManager)
 public:
  enum class Direction : uint8_t { Up = 0, Down = 1, Left = 2, Right = 3, Zero = 4 };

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
  static inline LevelManager* instance = nullptr;
  // Callbacks handed in before a level manager exists; started, in order, by its start-up.
  static inline std::vector<fw::Task> onInitCallbacks;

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
  float shakeTime = 1;
  float maximumMagnitude = 1;
  fw::TaskHandle shaker;

  // Registers a start-of-level callback: queued until a level manager exists, else started at
  // once, owned by the level manager.
  static void AddOnInit(fw::Task callback);
  // Drops the queue and the instance, so tests in one process start clean.
  static void resetForTests();

  PhysicsController* physics() const;
  bool isGameEnded() const { return ballDamaged || winCalled; }

  void initPlayer(fw::GameObject* o);
  void changeGravity(Direction direct);
  void setGravity(fw::Vec2 direction);  // free-direction mode only; no checks
  void shakeAll(float force);

  // Outcome and navigation.
  void ballInTarget();
  void ballDamage();
  void pause();
  void reloadClick();
  void reloadFullClick();
  void nextLevelClick();
  void toMenu();
  void showChangePersMenu();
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

FW_ENUM(fallwise::LevelManager::Direction, Up, Down, Left, Right, Zero)
