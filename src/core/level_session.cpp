/*
 * Keeps the level's facts and passes its events on. A raise method that carries a fact stores it
 * before calling subscribers, so a callback reading the session sees the new value. Requests from
 * hazards and the exit go the other way, to the level manager, which decides whether they count.
 */
#include "core/level_session.h"

#include "core/level_manager.h"
#include "hero/player_doll.h"
#include "platform/log/log.h"

namespace fallwise {

void logLevelEventFailure(const char* event, const char* what) {
  fw::Log::error(std::string("level event ") + event + " failed: " + what);
}

LevelManager* LevelSession::manager() const { return manager_.get(); }

PhysicsController* LevelSession::physics() const {
  LevelManager* lm = manager();
  return lm ? lm->physics() : nullptr;
}

PlayerDoll* LevelSession::heroDoll() const { return hero_.doll.get(); }

// False until the hero is ready, and again once its doll is destroyed.
bool LevelSession::isHero(const fw::GameObject* go) const {
  PlayerDoll* doll = heroDoll();
  return doll && doll->isComponent(go);
}

void LevelSession::onStarted(const fw::Tracked* owner, std::function<void(LevelManager&)> fn) {
  if (!fn) return;
  started_.subscribe(owner, [this, fn = std::move(fn)] {
    // A level manager destroyed before a late subscriber arrives is not handed out.
    if (LevelManager* lm = manager()) fn(*lm);
  });
}

void LevelSession::heroKilled() {
  if (LevelManager* lm = manager()) lm->ballDamage();
}

void LevelSession::heroReachedExit() {
  if (LevelManager* lm = manager()) lm->ballInTarget();
}

// The manager is stored first because the wrappers made in onStarted() fetch it from here; raised
// earlier, they would skip their callbacks.
void LevelSession::raiseStarted(LevelManager& manager) {
  manager_.reset(&manager);
  started_.raise();
}

void LevelSession::raiseHeroReady(const Hero& hero) {
  hero_ = hero;
  heroReady_.raise(hero_);
}

void LevelSession::raiseGravityChanged(GravityDirection d) {
  gravity_ = d;
  gravityChanged_.raise(d);
}

void LevelSession::raiseWin() {
  outcome_ = Outcome::Won;
  win_.raise();
}

void LevelSession::raiseFail() {
  outcome_ = Outcome::Failed;
  fail_.raise();
}

void LevelSession::raiseCheckpoint() { checkpoint_.raise(); }

void LevelSession::setExit(fw::GameObject* exit) { exit_.reset(exit); }

}  // namespace fallwise
