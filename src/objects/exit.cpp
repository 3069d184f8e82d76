/*
 * Slides a two-leaf door according to the hero's distance and reports the win when the hero's
 * torso is in the trigger. awake records how the leaves were placed and registers for the doll;
 * until that arrives, update and checkGoal do nothing. Each switch between near and far starts one
 * doorProc task, which moves both leaves through placeLeaves.
 */
#include "objects/exit.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_info.h"
#include "platform/time/time.h"

namespace fallwise {

FW_REGISTER(Exit, fw::Component) {
  t.field("leftDoor", &Exit::leftDoor);
  t.field("rightDoor", &Exit::rightDoor);
  t.field("closeL", &Exit::closeL);
  t.field("closeR", &Exit::closeR);
  t.field("openL", &Exit::openL);
  t.field("openR", &Exit::openR);
  t.field("openScale", &Exit::openScale);
  t.field("yL", &Exit::yL);
  t.field("yR", &Exit::yR);
  t.field("zL", &Exit::zL);
  t.field("zR", &Exit::zR);
  t.field("doll", &Exit::doll);
  t.field("opened", &Exit::opened);
  t.message("open", &Exit::open);
  t.message("close", &Exit::close);
}

void Exit::awake() {
  if (leftDoor) {
    auto p = leftDoor->transform().localPosition();
    yL = p.y;
    zL = p.z;
    closeL = p.x;
    scaleL = leftDoor->transform().localScale();
  }
  if (rightDoor) {
    auto p = rightDoor->transform().localPosition();
    yR = p.y;
    zR = p.z;
    closeR = p.x;
    scaleR = rightDoor->transform().localScale();
  }
  placeLeaves(closeL, closeR);
  LevelSession& level = LevelSession::of(scene());
  level.onStarted(this, [this](LevelManager& lm) { lm.setTarget(&gameObject()); });
  level.onHeroReady(this, [this](const LevelSession::Hero& h) { doll = h.doll; });
}

// Once doll is set, distance decides every frame, so an open or close that came as a message lasts
// only until the next update disagrees.
void Exit::update() {
  if (!doll) return;
  fw::Vec3 d = doll->transform().position() - transform().position();
  if (d.x * d.x + d.y * d.y + d.z * d.z < OPEN_DIST_SQR) open();
  else close();
}

void Exit::open() {
  if (opened) return;
  // Flips when the stroke starts, not when it ends, so the repeated calls from update return at
  // once instead of restarting the task.
  opened = true;
  doorProcActive.stop();
  doorProcActive = startTask(doorProc(true));
}

void Exit::close() {
  if (!opened) return;
  opened = false;
  doorProcActive.stop();
  doorProcActive = startTask(doorProc(false));
}

fw::Task Exit::doorProc(bool toOpen) {
  // Starting from where the leaves stand now lets a reversed stroke continue without a jump.
  float startL = leftDoor ? leftDoor->transform().localPosition().x : closeL;
  float startR = rightDoor ? rightDoor->transform().localPosition().x : closeR;
  float targetL = toOpen ? openL : closeL;
  float targetR = toOpen ? openR : closeR;
  float p = 0;
  while (true) {
    // At 60 frames per second p grows by 0.175 a frame: five steps reach 0.875 and the sixth
    // passes 1, so a stroke takes about 0.1 s.
    p += fw::Time::deltaTime() * DOOR_SPEED;
    if (p > 1) break;
    placeLeaves(startL + (targetL - startL) * p, startR + (targetR - startR) * p);
    co_await fw::nextFrame();
  }
  // The loop leaves without placing the last step, so this puts the leaves exactly on target.
  placeLeaves(targetL, targetR);
}

namespace {

// How far a leaf at x is along its stroke from closed (0) to open (1).
float strokeOf(float x, float closed, float open) {
  // Avoids a division by zero; such a leaf keeps its placed width.
  if (open == closed) return 0;
  float t = (x - closed) / (open - closed);
  return t < 0 ? 0 : t > 1 ? 1 : t;
}

}  // namespace

void Exit::placeLeaves(float xL, float xR) {
  auto place = [this](fw::GameObject& leaf, float x, float closed, float open, float y, float z, fw::Vec3 scale) {
    leaf.transform().setLocalPosition({x, y, z});
    // With openScale 0.5, a leaf halfway along gets k = 1 - 0.5 * 0.5 = 0.75.
    float k = 1 + (openScale - 1) * strokeOf(x, closed, open);
    leaf.transform().setLocalScale({scale.x * k, scale.y, scale.z});
  };
  if (leftDoor) place(*leftDoor, xL, closeL, openL, yL, zL, scaleL);
  if (rightDoor) place(*rightDoor, xR, closeR, openR, yR, zR, scaleR);
}

void Exit::onTriggerEnter(fw::Collider& other) { checkGoal(other); }
// Also checked on stay, so a torso that entered before doll was set still counts.
void Exit::onTriggerStay(fw::Collider& other) { checkGoal(other); }

void Exit::checkGoal(fw::Collider& other) {
  if (!doll) return;
  if (doll->body && &other.gameObject() == doll->body.get()) LevelSession::of(scene()).heroReachedExit();
}

}  // namespace fallwise
