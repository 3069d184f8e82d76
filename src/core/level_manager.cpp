/*
 * Runs a level from start-up to its outcome. awake() looks the scene up in the level catalogue,
 * readies physics and raises the session's started event; initPlayer() swaps the placeholder for
 * the chosen hero and applies the start gravity. Turns by side pass through changeGravity(), which
 * updates physics, the marker and the session. A win or a death marks itself at once, starts a
 * delayed task that opens the menu, and raises its event. Those marks and the saved checkpoint
 * decide what later calls may do.
 */
#include "core/level_manager.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "analytics/stat.h"
#include "comics/comics_scheduler.h"
#include "core/ground_indicator.h"
#include "core/level_session.h"
#include "core/level_sounds.h"
#include "core/physics_controller.h"
#include "core/screen_utils.h"
#include "effects/smoke.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "mechanisms/chain.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "progress/content_assets.h"
#include "progress/local_settings.h"
#include "progress/saver_boss.h"
#include "ui/change_pers_menu.h"
#include "ui/level_ui.h"
#include "ui/load_scene.h"
#include "ui/start_stop_anim.h"
#include "tutorial/demo_player.h"
#include "ui/win_menu.h"
#include "ui/yes_no_window.h"

namespace fallwise {

namespace {


void show(fw::GameObject* canvas, bool on) {
  if (canvas) canvas->setActive(on);
}

template <class T>
T* onCanvas(fw::GameObject* canvas) {
  return canvas ? canvas->getComponentInChildren<T>(true) : nullptr;
}

}  // namespace

PhysicsController* LevelManager::physics() const { return phys.get(); }
LevelSession& LevelManager::session() const { return LevelSession::of(scene()); }
LevelSounds* LevelManager::sounds() const { return getComponent<LevelSounds>(); }

void LevelManager::awake() {
  try {
    startUp();
  } catch (const std::exception& e) {
    // A level that cannot start is not playable: say why, and let the loading screen tell the
    // player it is not ready before going back to the menu.
    fw::Log::error(scene().name() + ": the level did not start: " + e.what());
    LoadScene::load("");
  }
}

void LevelManager::startUp() {
  lookupLevel();
  Stat* stat = gameObject().addComponent<Stat>();
  demo = DemoPlayer::claim(*this);
  stat->silent = demo;

  // The resting place for shake(), taken here because a shake that replaces a running one would
  // find the camera already displaced.
  if (fw::Camera* cam = fw::Camera::main(scene())) cameraPos = cam->transform().position();
  if (movableBg) movableBgSp = movableBg->transform().position();
  Utils::fixCamerasSize();

  // Physics has to be ready first, because subscribers to the started event may place the hero or
  // turn gravity at once.
  phys.reset(getComponent<PhysicsController>());
  if (phys) phys->ensureSetUp();

  // The level's objects that waited for the level join in now, in the order they asked.
  session().raiseStarted(*this);

  fw::Time::setTimeScale(1);

  int unlocked = 0;
  for (int pt = 0; pt < 4; ++pt)
    if (localSettings().isPersAllow(LocalSettings::PlayerType(pt))) ++unlocked;
  // The character menu opens on a fresh entry when at least two of the four characters are
  // unlocked. reloadClick() sets restartedLevel, so a restart skips it; a win and toMenu() clear
  // the flag.
  if (!localSettings().restartedLevel && unlocked >= 2 && failMenu) {
    localSettings().restartedLevel = true;
    startTask(stopPhysicsForMenu());
    if (auto* menu = onCanvas<ChangePersMenu>(failMenu)) menu->startOkText = "play";
    show(persAndShine, true);
    show(failMenu, true);
    show(levelUI, false);
    if (auto* s = sounds()) s->pauseMusic();
  }

  // If initPlayer() already applied this side during the started event, changeGravity() drops the
  // call as a repeat.
  changeGravity(startGravityDirection);

  if (!localSettings().visited) {
    localSettings().visited = true;
    if (stat) stat->visit();
  }
  useSuccMenu = true;
  if (Utils::is4x3() && pauseBtn) {
    fw::Vec3 p = pauseBtn->transform().localPosition();
    pauseBtn->transform().setLocalPosition({p.x, p.y + 100, p.z});
  }
}

void LevelManager::lookupLevel() {
  const std::string& name = scene().name();
  fw::Log::line("this name: " + name);
  auto catalogue = LevelCatalogue::parse(levelMap.text, levelMap.path);
  if (std::optional<int> i = catalogue ? catalogue->indexOfScene(name) : std::nullopt) {
    selfZone = 0;
    selfLevel = *i;
    // Read before play because winAfterDelay() opens that level, and afterwards it would no longer
    // show as newly opened. For index 4 this asks about 5.
    nextWasClosed = !localSettings().allowLevel(0, *i + 1);
    fw::Log::format("NEXT WAF CLOSED: {0}", nextWasClosed);
    return;
  }
  fw::Log::line("NOT FOUND");
}

fw::Task LevelManager::stopPhysicsForMenu() {
  co_await fw::wait(0.1);
  if (phys) phys->stopFull();
}

void LevelManager::onDestroy() { Chain::clearFreeChains(scene()); }

// Normally runs twice: the placeholder's call clones the template for the chosen character, and
// the clone's call finds secondInitCall set and does the setup below. With two templates, index 1
// is cloned, while index 2 is out of range and the placeholder plays.
void LevelManager::initPlayer(fw::GameObject* o) {
  if (!o) return;
  if (!secondInitCall) {
    int index = int(localSettings().playerType);
    if (index >= 0 && index < int(playerPrefs.size()) && playerPrefs[size_t(index)]) {
      // Set first: the clone's own callback calls back in while it is being made.
      secondInitCall = true;
      fw::Vec3 pos = o->transform().position();
      float rot = o->transform().rotation();
      scene().instantiate(playerPrefs[size_t(index)], pos, rot, nullptr);
      scene().destroy(o);
      return;
    }
    // No template for this character: the placeholder itself plays.
    fw::Log::format("NO HERO TEMPLATE {0}", index);
    secondInitCall = true;
  }

  player.reset(o);
  playerDoll.reset(o->getComponent<PlayerDoll>());
  playerEvents.reset(playerDoll && playerDoll->eventManager ? playerDoll->eventManager.get()
                                                             : o->getComponent<PlayerEvents>());
  fw::GameObject* body = playerDoll && playerDoll->body ? playerDoll->body.get() : o;
  if (!body->getComponent<GraviObject>()) body->addComponent<GraviObject>();
  if (phys && phys->useGraviPersRadius) phys->gravicapa.reset(body);

  // A level resumed from a checkpoint skips the opening tutorial windows.
  if (!tutors.empty() && !localSettings().levelSave) startTask(Tutorial::runSequence(this));

  // The hero's own components that shape the level (the captain's gravity field) act here,
  // before the start gravity is applied.
  session().raiseHeroReady({player, playerDoll, playerEvents});

  // startUp() may have applied this side before the hero arrived, and changeGravity() ignores a
  // repeat. Resetting to Zero lets the turn happen again with the hero present, unless the start
  // side is itself Zero or another check refuses it.
  gravityDirection = Direction::Zero;
  changeGravity(startGravityDirection);

  if (localSettings().lastStage <= 1)
    if (auto* stat = getComponent<Stat>()) stat->stage(Stat::Stage::level_opened, 0);
  if (auto* s = sounds()) s->gameMusic();
}

// A turn is dropped, not queued, when a hint expects another side, physics is missing or inactive,
// a tutorial window is set, or the side is unchanged. With expectDirection at Left, Up is refused
// and Left goes on to the other checks.
void LevelManager::changeGravity(Direction direct) {
  if (expectDirection != Direction::Zero && expectDirection != direct) return;
  if (!phys || !phys->isActive()) return;
  if (activeTutor) return;
  if (direct == gravityDirection) return;

  fw::Log::format("CALL CHANGE {0}", fw::enumName(direct));
  // Stored before anyone is told, so a callback that asks for the same side again stops at the
  // check above instead of recursing.
  gravityDirection = direct;
  if (auto* stat = getComponent<Stat>()) {
    if (direct == Direction::Up && localSettings().lastStage == 4) stat->stage(Stat::Stage::swiped_up, 0);
    if (direct == Direction::Right && localSettings().lastStage == 3) stat->stage(Stat::Stage::swiped_right, 0);
  }
  // The y axis points down here, so Down is (0, 1) and Up is (0, -1).
  switch (direct) {
    case Direction::Up: phys->changeGravity(0, -1); break;
    case Direction::Down: phys->changeGravity(0, 1); break;
    case Direction::Left: phys->changeGravity(-1, 0); break;
    case Direction::Right: phys->changeGravity(1, 0); break;
    case Direction::Zero: phys->changeGravity(0, 0); break;
  }
  if (groundIndicator) groundIndicator->change(direct);
  session().raiseGravityChanged(direct);
}

// Leaves gravityDirection, the marker and the session event alone, so they still show the last
// side accepted by changeGravity().
void LevelManager::setGravity(fw::Vec2 direction) {
  if (phys) phys->setGravityWay(direction);
}

// The background drifts along gravity at the length of maxBgShift per second, up to a limit on
// each axis. With maxBgShift (3, 4) the speed is 5, so a 0.02 s frame under Down moves it 0.1, and
// from its start it reaches the y limit of 4 after 0.8 s.
void LevelManager::update() {
  if (!movableBg || !phys) return;
  fw::Vec2 g = phys->currentG().normalized();
  fw::Vec2 move = g * (maxBgShift.length() * fw::Time::deltaTime());
  fw::Transform& t = movableBg->transform();
  fw::Vec3 p = t.position() + fw::Vec3(move, 0);
  // Past the limit, the side comes from the direction of movement: with start 10, limit 4 and a
  // positive step, 14.05 is set back to 14.
  auto clampAxis = [](float& v, float start, float limit, float moved) {
    if (std::fabs(v - start) > limit) v = start + (moved >= 0 ? limit : -limit);
  };
  clampAxis(p.x, movableBgSp.x, maxBgShift.x, move.x);
  clampAxis(p.y, movableBgSp.y, maxBgShift.y, move.y);
  // Resting at its limit, the background (and the stars hung on it) is not marked as moved.
  const fw::Vec3 was = t.localPosition();
  // Without a parent, local and world position are the same, so equal bytes mean nothing moved.
  // Under a parent they may differ, so the position is written every frame.
  if (t.parent() || std::memcmp(&p, &was, sizeof p) != 0) t.setPosition(p);
}

// A new hit replaces the running shake with its own force and a full shakeTime, even when it is
// weaker. The old task is stopped first, or both would move the camera.
void LevelManager::shakeAll(float force) {
  if (force < minimumShake || ballDamaged) return;
  maximumMagnitude = force;
  shaker.stop();
  shaker = startTask(shake(float(fw::Time::time())));
}

// The swing fades evenly to nothing over shakeTime. With shakeTime 1 and force 0.4, progress after
// 0.25 s is 0.75, so x and y each stay within 0.3 of rest. Offsets start from cameraPos, not the
// last frame, so they do not add up.
fw::Task LevelManager::shake(float startTime) {
  fw::Camera* main = fw::Camera::main(scene());
  fw::Ref<fw::GameObject> cam(main ? &main->gameObject() : nullptr);
  for (;;) {
    float progress = 1 - float(fw::Time::time() - startTime) / shakeTime;
    if (progress <= 0 || ballDamaged || winCalled) {
      if (cam) cam->transform().setPosition(cameraPos);
      co_return;
    }
    float m = progress * maximumMagnitude;
    float x = fw::Random::range(-m, m);
    float y = fw::Random::range(-m, m);
    if (cam) cam->transform().setPosition(cameraPos + fw::Vec3(x, y, 0));
    co_await fw::nextFrame();
  }
}

// ---- outcome and navigation ----------------------------------------------------------------

void LevelManager::ballInTarget() {
  // A burst hero's torso can still fall into the exit; the level is lost by then.
  if (finishCalled || failCalled) return;
  finishCalled = true;
  if (playerEvents) playerEvents->playExitAnim();
  if (auto* stat = getComponent<Stat>()) {
    stat->finish(selfLevel);
    // Counted only if the next level was closed at start-up, so replaying a beaten level does not
    // report it again.
    if (nextWasClosed) stat->achieved(selfLevel);
    stat->stage(Stat::Stage::level_complete, selfLevel);
  }
  if (auto* s = sounds()) s->pauseMusic();
  startTask(winAfterDelay());
  session().raiseWin();
}

fw::Task LevelManager::winAfterDelay() {
  co_await fw::wait(1.0);
  if (phys) {
    phys->stopAll();
    phys->stopFull();
  }
  if (!demo) {
    // The checkpoint belongs to the level just won and must not carry into the next one.
    localSettings().levelSave.reset();
    localSettings().setAllowLevel(selfZone, selfLevel + 1, true);
    localSettings().restartedLevel = false;
    localSettings().save();
  }
  if (useSuccMenu || demo) {
    if (groundIndicator) groundIndicator->stop();
    if (auto* smoke = getComponent<SmokeManager>()) smoke->stop = true;
    for (auto& a : startStop)
      if (a) a->stop();
    show(levelUI, false);
    show(succMenu, true);
    if (auto* menu = onCanvas<WinMenu>(succMenu)) {
      menu->selfLevelIndex = selfLevel;
      menu->nextWasClosed = nextWasClosed && !demo;
      menu->run();
    }
  } else {
    nextLevelClick();
  }
  // finishCalled was set a second earlier; only from here does isGameEnded() report a win, pause()
  // refuse and a running shake end.
  winCalled = true;
}

void LevelManager::ballDamage() {
  if (localSettings().immortalCheat || failCalled) return;
  failCalled = true;
  ballDamaged = true;
  if (playerEvents) playerEvents->bang();
  if (auto* stat = getComponent<Stat>()) stat->fail(selfLevel);
  startTask(failMenuAfterDelay());
  session().raiseFail();
}

fw::Task LevelManager::failMenuAfterDelay() {
  co_await fw::wait(0.75);
  if (auto* menu = onCanvas<ChangePersMenu>(failMenu)) menu->updBtns();
  show(failMenu, true);
  show(persAndShine, true);
  show(levelUI, false);
}

void LevelManager::pause() {
  if (ballDamaged || winCalled) return;
  // The character menu and the yes/no dialog are menus of their own (they offer leaving and
  // restarting): the pause menu never stacks on them, nor comes back from under them.
  if ((failMenu && failMenu->activeInHierarchy()) || scene().findObjectOfType<YesNoWindow>()) return;
  if (!pauseFlag) {
    // A tutorial window is drawn above every menu: it steps aside while the pause menu is open,
    // so the two panels never show together.
    if (activeTutor && activeTutor->activeSelf()) {
      activeTutor->setActive(false);
      tutorHiddenByPause = true;
    }
    show(pauseMenu, true);
    show(levelUI, false);
    fw::Time::setTimeScale(0);
    pauseFlag = true;
    if (auto* s = sounds()) s->pauseMusic();
  } else {
    show(pauseMenu, false);
    show(levelUI, true);
    fw::Time::setTimeScale(1);
    pauseFlag = false;
    if (tutorHiddenByPause) {
      tutorHiddenByPause = false;
      // Back under its window, the level stays still until the window is closed.
      if (activeTutor) {
        activeTutor->setActive(true);
        fw::Time::setTimeScale(0);
      }
    }
    if (auto* s = sounds()) s->gameMusic();
  }
}

// Keeps levelSave, so the checkpoint survives the restart; reloadFullClick() drops it first to
// start from the beginning.
void LevelManager::reloadClick() {
  localSettings().restartedLevel = true;
  fw::SceneManager::loadScene(scene().name());
}

void LevelManager::reloadFullClick() {
  localSettings().levelSave.reset();
  reloadClick();
}

void LevelManager::toMenu() {
  show(succMenu, false);
  localSettings().levelSave.reset();
  localSettings().restartedLevel = false;
  LoadScene::load("LevelMenu");
}

void LevelManager::nextLevelClick() {
  show(succMenu, false);
  auto catalogue = LevelCatalogue::parse(levelMap.text, levelMap.path);
  // The schedule names levels by catalogue entry; the running scene's name carries its folder.
  std::optional<std::string> comics = comicsScheduler().showAfter(LevelCatalogue::plainName(scene().name()));
  fw::Log::format("LEVEL: {0}", selfLevel);
  // A catalogue too short to name a successor also ends at the coming-soon screen.
  std::string next = catalogue ? catalogue->sceneAfter(selfLevel).value_or(LevelCatalogue::COMING_SOON)
                               : LevelCatalogue::COMING_SOON;
  std::string toLoad = next;
  // A comic due after this level loads first, and the real destination waits in the scheduler.
  // With next level B and comic c1, Comics/c1 loads and loadAfterComics holds B.
  if (comics) {
    comicsScheduler().loadAfterComics = next;
    toLoad = "Comics/" + *comics;
  }
  LoadScene::load(toLoad);
}

// Leaves pauseFlag and the time scale as they are, so a level paused beforehand stays paused under
// this menu.
void LevelManager::showChangePersMenu() {
  show(pauseMenu, false);
  if (auto* menu = onCanvas<ChangePersMenu>(failMenu)) menu->updBtns();
  show(failMenu, true);
  show(persAndShine, true);
  show(levelUI, false);
}

void LevelManager::dataDiskFound(DataDisk*) {
  fw::Log::line("found disk");
  // A demonstration's disks change nothing: the player's own checkpoint waits aside meanwhile.
  if (demo) return;
  SaverBoss* saver = getComponent<SaverBoss>();
  if (!saver) return;
  // Saving comes before the message and the event, so subscribers run after it. Without a saver,
  // none of the three happens.
  saver->saveState();
  showMessage("levelSaved");
  session().raiseCheckpoint();
}

void LevelManager::setTarget(fw::GameObject* exit) {
  target = exit;
  session().setExit(exit);
}

void LevelManager::setGroundIndicator(GroundIndicator* indicator) { groundIndicator.reset(indicator); }

void LevelManager::addStartStop(StartStopAnim* anim) {
  if (anim) startStop.emplace_back(anim);
}

// While a window is set, changeGravity() refuses turns; passing null lets them through again.
void LevelManager::setActiveTutor(fw::GameObject* window) { activeTutor = window; }

fw::Ref<fw::GameObject> LevelManager::takeMovableBg() {
  fw::Ref<fw::GameObject> bg = movableBg;
  movableBg.reset();
  return bg;
}

void LevelManager::showMessage(const std::string& key) {
  if (auto* ui = onCanvas<LevelUI>(levelUI)) ui->showMessage(key);
}

}  // namespace fallwise

using fallwise::LevelManager;
// The quoted names are separate from the C++ members, so renaming a member must leave its string
// alone wherever stored data or messages use it.
FW_REGISTER(LevelManager, fw::Component) {
  t.field("movableBg", &LevelManager::movableBg);
  t.field("maxBgShift", &LevelManager::maxBgShift);
  t.field("levelMap", &LevelManager::levelMap);
  t.field("succMenu", &LevelManager::succMenu);
  t.field("failMenu", &LevelManager::failMenu);
  t.field("persAndShine", &LevelManager::persAndShine);
  t.field("pauseMenu", &LevelManager::pauseMenu);
  t.field("levelUI", &LevelManager::levelUI);
  t.field("tutors", &LevelManager::tutors);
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
  t.field("secondInitCall", &LevelManager::secondInitCall);
  t.field("ballDamaged", &LevelManager::ballDamaged);
  t.field("failCalled", &LevelManager::failCalled);
  t.field("finishCalled", &LevelManager::finishCalled);
  t.field("winCalled", &LevelManager::winCalled);
  t.field("pauseFlag", &LevelManager::pauseFlag);
  t.field("demo", &LevelManager::demo);
  t.field("shakeTime", &LevelManager::shakeTime);
  t.message("ballInTarget", &LevelManager::ballInTarget);
  t.message("ballDamage", &LevelManager::ballDamage);
  t.message("pause", &LevelManager::pause);
  t.message("reloadClick", &LevelManager::reloadClick);
  t.message("reloadFullClick", &LevelManager::reloadFullClick);
  t.message("nextLevelClick", &LevelManager::nextLevelClick);
  t.message("toMenu", &LevelManager::toMenu);
  t.message("showChangePersMenu", &LevelManager::showChangePersMenu);
  t.message("showMessage", &LevelManager::showMessage);
}
