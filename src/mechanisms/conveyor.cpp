/*
 * Moves a conveyor front to the right each frame and decides from its position which bodies hang,
 * fall or are carried left. The trigger callbacks count contacts in inContact_, and sortBody reads
 * those counts together with inner_, the record of bodies already passed. Nothing in the field's
 * update runs until LevelSession has delivered the hero's doll. Apart from the field, HideUnused
 * shows, hides or destroys registered objects by their distance from it, and ConveerItem waits for
 * its static instance before registering. ConveerBg makes a single hand-over to the moving camera.
 */
#include "mechanisms/conveyor.h"

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "core/screen_utils.h"
#include "hero/player_doll.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_info.h"
#include "platform/time/time.h"

namespace fallwise {

ConveerField* ConveerField::instance = nullptr;
Conveer::HideUnused* Conveer::HideUnused::instance = nullptr;

FW_REGISTER(ConveerField, fw::Component) {
  t.field("skin1", &ConveerField::skin1);
  t.field("skin2", &ConveerField::skin2);
  t.field("vspeed", &ConveerField::vspeed);
  t.field("man", &ConveerField::man);
  t.field("phys", &ConveerField::phys);
  t.field("doll", &ConveerField::doll);
  t.field("speed", &ConveerField::speed);
  t.field("y", &ConveerField::y);
  t.field("z", &ConveerField::z);
}

namespace {

// The body's object: the one owning the collider's body, else the collider's own.
fw::GameObject* ownerOf(fw::Collider& c) {
  // Colliders of one body all lead to the same object, so their contacts are counted under one
  // instance id.
  fw::Rigidbody* rb = c.attachedRigidbody();
  return rb ? &rb->gameObject() : &c.gameObject();
}

void describeHideUnused(fw::TypeBuilder<Conveer::HideUnused>& t) { t.field("objs", &Conveer::HideUnused::objs); }
void describeItem(fw::TypeBuilder<Conveer::ConveerItem>&) {}

}  // namespace

// ---- the field -----------------------------------------------------------------------------

void ConveerField::awake() {
  instance = this;
  // The speed is copied once; without a main camera that has a MovingCamera it keeps the value it
  // had.
  if (fw::Camera* cam = fw::Camera::main(scene()))
    if (auto* mc = cam->gameObject().getComponent<MovingCamera>()) speed = mc->speed;
  fw::Vec3 p = transform().position();
  // Height and depth are remembered here, and both update and setFront write them back, so the
  // field moves along x alone.
  y = p.y;
  z = p.z;
  LevelSession& level = LevelSession::of(scene());
  level.onStarted(this, [this](LevelManager& lm) {
    man = &lm;
    phys = lm.physics();
  });
  level.onHeroReady(this, [this](const LevelSession::Hero& h) { doll = h.doll; });
}

void ConveerField::onDestroy() {
  // Cleared by the current holder alone: if another field has woken since and taken the pointer,
  // this one's end must not wipe it.
  if (instance == this) instance = nullptr;
}

void ConveerField::moveLeft(fw::Rigidbody* body) {
  if (!body) return;
  // The horizontal speed is replaced, not added to: a velocity of (3, -1) becomes (-2, -1).
  body->setVelocity({-kCarrySpeed, body->velocity().y});
}

float ConveerField::front() const { return transform().position().x; }

void ConveerField::setFront(float x) { transform().setPosition(fw::Vec3(x, y, z)); }

float ConveerField::beltPhase() const { return skin2 ? skin2->transform().localPosition().y : 0; }

void ConveerField::setBeltPhase(float skin2LocalY) {
  if (!skin1 || !skin2) return;
  fw::Vec3 p = skin2->transform().localPosition();
  skin2->transform().setLocalPosition(fw::Vec3(p.x, skin2LocalY, p.z));
  fw::Vec3 q = skin1->transform().localPosition();
  // Puts skin1 one step above skin2, the same arrangement scrollBelt leaves after a swap. A phase
  // of -10 places skin1 at 2.4225.
  skin1->transform().setLocalPosition(fw::Vec3(q.x, skin2LocalY + kSkinStep, q.z));
}

bool ConveerField::passed(const fw::GameObject* go) const { return go && inner_.count(go->instanceId()); }

bool ConveerField::touching(const fw::GameObject* go) const {
  if (!go) return false;
  auto it = inContact_.find(go->instanceId());
  return it != inContact_.end() && it->second > 0;
}

ConveerField::BodyState ConveerField::stateOf(const fw::GameObject* go) const {
  if (!go) return BodyState::Waiting;
  bool hero = LevelSession::of(scene()).isHero(go);
  // Follows the same rules as sortBody. The hero counts as passed from the start and so is never
  // Waiting, while another body that touches the belt before being passed still is.
  if (passed(go) || hero) return touching(go) || go->transform().position().x > front() ? BodyState::Carried : BodyState::Reached;
  return BodyState::Waiting;
}

// A new id starts from zero. With two colliders on the belt the count is 2, and after one leaves
// it is 1, so the body still counts as touching.
void ConveerField::onTriggerEnter(fw::Collider& other) { ++inContact_[ownerOf(other)->instanceId()]; }

void ConveerField::onTriggerExit(fw::Collider& other) {
  auto it = inContact_.find(ownerOf(other)->instanceId());
  if (it == inContact_.end()) return;
  if (--it->second <= 0) inContact_.erase(it);
}

void ConveerField::update() {
  if (!doll) return;
  float dt = fw::Time::deltaTime();
  // The front stands still once play is over or physics is paused, but sorting and scrolling below
  // go on. A missing phys does not hold it back; a missing man does.
  if (man && !man->isGameEnded() && LevelSession::of(scene()).outcome() == LevelSession::Outcome::Playing &&
      (!phys || phys->isActive())) {
    fw::Vec3 p = transform().position();
    transform().setPosition(fw::Vec3(p.x + speed * dt, y, z));
  }
  // Read after the move, so bodies are sorted against this frame's front.
  float f = front();
  if (phys) phys->withAllBodies([this, f](fw::Rigidbody* b) { sortBody(b, f); });
  scrollBelt(dt);
}

void ConveerField::sortBody(fw::Rigidbody* body, float f) {
  fw::GameObject& g = body->gameObject();
  if (body->isKinematic) return;  // driven by its own code
  bool hero = LevelSession::of(scene()).isHero(&g);
  if (hero || passed(&g)) {
    if (touching(&g) || g.transform().position().x > f) moveLeft(body);
    return;
  }
  if (touching(&g)) return;  // left alone until it stops touching the belt
  // Passing is one-way, since nothing takes an id out of inner_. With the front at 10, a body at
  // 12 is held; once the front is beyond 12 it is released, and if it later gets ahead again it is
  // carried, not held. A body exactly at the front is still held.
  if (g.transform().position().x < f) {
    inner_.insert(g.instanceId());
    body->setGravityScale(1);
    // It has been hanging still and may be asleep, in which case it would not notice its gravity
    // coming back.
    body->wakeUp();
  } else {
    // Repeated each frame, so a push from another body does not set a waiting one drifting.
    body->setVelocity({0, 0});
    body->setGravityScale(0);
  }
}

void ConveerField::scrollBelt(float dt) {
  if (!skin1 || !skin2) return;
  float s = vspeed * dt;
  for (fw::GameObject* skin : {skin1.get(), skin2.get()}) {
    fw::Vec3 p = skin->transform().localPosition();
    skin->transform().setLocalPosition(fw::Vec3(p.x, p.y + s, p.z));
  }
  fw::Vec3 top = skin2->transform().localPosition();
  // With skin2 at -5.73, skin1 jumps to -18.1525. After the swap that lower picture is skin2, the
  // next to be tested, and the one at -5.73 is skin1.
  if (top.y > topPoint) {
    fw::Log::line("MOVED");
    skin1->transform().setLocalPosition(fw::Vec3(top.x, top.y - kSkinStep, top.z));
    std::swap(skin1, skin2);
  }
}

// ---- the culling manager -------------------------------------------------------------------

namespace Conveer {

const fw::TypeInfo& HideUnused::staticType() {
  static const fw::TypeInfo info =
      fw::TypeBuilder<HideUnused>::build("Conveer.HideUnused", &fw::Component::staticType(), &describeHideUnused);
  return info;
}
const fw::TypeInfo& HideUnused::typeInfo() const { return staticType(); }
// Registers the type under its dotted name during static initialisation.
[[maybe_unused]] static const bool hideUnusedRegistered = (fw::TypeRegistry::add(HideUnused::staticType()), true);

const fw::TypeInfo& ConveerItem::staticType() {
  static const fw::TypeInfo info =
      fw::TypeBuilder<ConveerItem>::build("Conveer.ConveerItem", &fw::Component::staticType(), &describeItem);
  return info;
}
const fw::TypeInfo& ConveerItem::typeInfo() const { return staticType(); }
[[maybe_unused]] static const bool itemRegistered = (fw::TypeRegistry::add(ConveerItem::staticType()), true);

void HideUnused::awake() { instance = this; }

void HideUnused::onDestroy() {
  if (instance == this) instance = nullptr;
}

void HideUnused::add(fw::GameObject* go) {
  if (go) objs.emplace_back(go);
}

int HideUnused::liveCount() const {
  int n = 0;
  // Entries destroyed since the last update are still in the list, so they have to be left out of
  // the count.
  for (const auto& o : objs) n += o ? 1 : 0;
  return n;
}

void HideUnused::update() {
  fw::Vec2 at = transform().position().xy();
  for (auto& ref : objs) {
    fw::GameObject* go = ref.get();
    if (!go) continue;
    fw::Vec2 p = go->transform().position().xy();
    // Nearness is tested first, so an object a little behind survives. Seen from (0, 0), one at
    // (5, 12) is 13 away and shown, one at (20, 0) is hidden and one at (-20, 0) is destroyed for
    // good.
    if ((p - at).length() < kShowDistance) {
      if (!go->activeSelf()) go->setActive(true);
    } else if (p.x < at.x) {
      fw::destroy(go);
    } else if (go->activeSelf()) {
      go->setActive(false);
    }
  }
  // Destroyed entries read as gone; dropping them keeps the walk short on a long level.
  std::erase_if(objs, [](const fw::Ref<fw::GameObject>& r) { return !r; });
}

// The manager may wake after this item, so registering is a task that can wait over several
// frames.
void ConveerItem::awake() { startTask(registerWhenReady()); }

fw::Task ConveerItem::registerWhenReady() {
  while (!HideUnused::instance) co_await fw::nextFrame();
  HideUnused::instance->add(&gameObject());
  // Removes this component, not its object, which now belongs to the manager's list.
  fw::destroy(this);
}

}  // namespace Conveer

// ---- the background ------------------------------------------------------------------------

FW_REGISTER(ConveerBg, fw::Component) {}

void ConveerBg::update() {
  // Tried once: if there is no moving camera at this update, the component goes without handing
  // anything over.
  if (MovingCamera::instance) MovingCamera::instance->bg = &gameObject();
  fw::destroy(this);
}

}  // namespace fallwise
