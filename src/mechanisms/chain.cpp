/*
 * Turns a row of child bodies into a chain on waking, and takes it apart after a break, on the
 * "split" message or at the physics stop. Set-up in awake links the cells, attaches both ends,
 * then records greenCell and redCell, raises setUp_ and serves the queued requests. That order
 * matters: until setUp_ is true, a request from another chain is queued because the end cells are
 * not known yet. Free ends find each other through a list kept per scene. Apart from the hinges
 * between free ends, each joint made here is paired with a Breaker on the same cell, which leads
 * back to jointBreak.
 */
#include "mechanisms/chain.h"

#include "core/physics_controller.h"
#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_info.h"

namespace fallwise {

namespace {

// The level's free chain ends; one per scene, so nothing outlives the level that made it.
struct FreeChainPool : fw::SceneService {
  explicit FreeChainPool(fw::Scene&) {}
  std::vector<fw::Ref<fw::GameObject>> ends;
};

void describeBreaker(fw::TypeBuilder<Chain::Breaker>& t) { t.field("parent", &Chain::Breaker::parent); }

std::vector<fw::GameObject*> cellsOf(const fw::GameObject& root) {
  std::vector<fw::GameObject*> out;
  // A cell is told by its rigid body, the same test awake uses.
  for (fw::Transform* ch : root.transform().children())
    if (ch->gameObject().getComponent<fw::Rigidbody>()) out.push_back(&ch->gameObject());
  return out;
}

void destroyJoints(fw::GameObject& go) {
  // Takes the joints the object itself carries; a hinge on another object that is connected to
  // this one stays.
  for (fw::Joint* j : go.getComponents<fw::Joint>()) go.scene().destroy(j);
}

}  // namespace

// Registered by hand: the type's scene name keeps the dot of its nesting.
const fw::TypeInfo& Chain::Breaker::staticType() {
  static const fw::TypeInfo info =
      fw::TypeBuilder<Chain::Breaker>::build("Chain.Breaker", &fw::Component::staticType(), &describeBreaker);
  return info;
}
const fw::TypeInfo& Chain::Breaker::typeInfo() const { return staticType(); }
// The comma expression gives the bool a value, so registering can run as a static initialiser. The
// info is a function-local static, built on first use, so the order of initialisation does not
// matter.
[[maybe_unused]] static const bool chainBreakerRegistered = (fw::TypeRegistry::add(Chain::Breaker::staticType()), true);

FW_REGISTER(Chain, fw::Component) {
  t.field("redDot", &Chain::redDot);
  t.field("greenDot", &Chain::greenDot);
  t.field("connectGreen", &Chain::connectGreen);
  t.field("greenType", &Chain::greenType);
  t.field("connectRed", &Chain::connectRed);
  t.field("redType", &Chain::redType);
  t.field("chainItemMass", &Chain::chainItemMass);
  t.field("breakable", &Chain::breakable);
  t.field("breakForce", &Chain::breakForce);
  t.field("greenCell", &Chain::greenCell);
  t.field("redCell", &Chain::redCell);
  t.field("broken", &Chain::broken);
  t.message("split", &Chain::split);
}

void Chain::Breaker::onJointBreak(float) {
  if (parent) parent->jointBreak();
}

std::vector<fw::Ref<fw::GameObject>>& Chain::freeChains(fw::Scene& scene) {
  return scene.service<FreeChainPool>().ends;
}

void Chain::clearFreeChains(fw::Scene& scene) {
  // A scene without a pool has no ends to forget, so a missing one is left missing.
  if (auto* pool = scene.findService<FreeChainPool>()) pool->ends.clear();
}

void Chain::addFreeChain(fw::GameObject* cell) {
  if (!cell) return;
  auto& ends = freeChains(cell->scene());
  fw::Vec2 at = cell->transform().position().xy();
  // Ends whose object is gone stay listed and are skipped, as is the cell itself, which a chain of
  // one cell meets when it registers twice. Distances are compared squared: ends 0.3 apart give
  // 0.09 and are joined, ends 0.4 apart give 0.16 and are not.
  for (const fw::Ref<fw::GameObject>& end : ends) {
    fw::GameObject* other = end.get();
    if (!other || other == cell) continue;
    auto* body = other->getComponent<fw::Rigidbody>();
    if (!body || (other->transform().position().xy() - at).sqrLength() >= minDSq) continue;
    // Free ends hold each other for good: no break force, nobody to tell.
    cell->addComponent<fw::HingeJoint>()->setConnectedBody(body);
    break;
  }
  // Registered whether or not a partner was found, so later ends can still be matched against it.
  ends.emplace_back(cell);
}

void Chain::awake() {
  if (redDot) scene().destroy(redDot.get());
  if (greenDot) scene().destroy(greenDot.get());
  gameObject().addComponent<PhysDestructor>()->callback = [self = fw::Ref<Chain>(this)] {
    if (self) self->stopPhysics();
  };

  fw::GameObject* first = nullptr;
  fw::GameObject* last = nullptr;
  std::vector<fw::Transform*> children = transform().children();
  for (fw::Transform* ch : children) {
    fw::GameObject& child = ch->gameObject();
    child.addComponent<GraviObject>();
    auto* body = child.getComponent<fw::Rigidbody>();
    if (!body) continue;
    body->setMass(chainItemMass);
    if (!first) {
      first = last = &child;
      continue;
    }
    // The later cell carries the link: of three cells, the second is hinged to the first and the
    // third to the second, while the first has no link of its own.
    auto* hinge = child.addComponent<fw::HingeJoint>();
    addBreaker(&child);
    hinge->anchor = {0, linkAnchorY};
    hinge->setConnectedBody(last->getComponent<fw::Rigidbody>());
    if (breakable) hinge->setBreakForce(breakForce);
    last = &child;
  }

  if (first) {
    attachEnd(first, greenType, connectGreen.get());
    attachEnd(last, redType, connectRed.get());
  }
  // Both are null when no child has a body; addChainOn then drops the queued requests.
  greenCell.reset(first);
  redCell.reset(last);
  setUp_ = true;

  // Swap the queues out first: serving one may queue on this chain again.
  std::vector<fw::Ref<fw::GameObject>> g, r;
  g.swap(waitForConnectG);
  r.swap(waitForConnectR);
  for (auto& cell : g) addChainOn(greenCell.get(), cell.get());
  for (auto& cell : r) addChainOn(redCell.get(), cell.get());
}

void Chain::attachEnd(fw::GameObject* cell, ConnectType type, fw::GameObject* target) {
  switch (type) {
    case ConnectType::None:
      addFreeChain(cell);
      return;
    case ConnectType::ChainGreen:
    case ConnectType::ChainRed: {
      Chain* other = target ? target->getComponent<Chain>() : nullptr;
      if (!other) {
        fw::Log::line("chain " + gameObject().name() + ": no chain to hang on");
        return;
      }
      // The type names the other chain's end, not this one's: a green end with type ChainRed hangs
      // on that chain's red cell.
      if (type == ConnectType::ChainGreen) other->addChainOnGreen(cell);
      else other->addChainOnRed(cell);
      return;
    }
    case ConnectType::Fixed:
    case ConnectType::Hinge: {
      fw::Joint* joint = type == ConnectType::Fixed ? static_cast<fw::Joint*>(cell->addComponent<fw::FixedJoint>())
                                                    : cell->addComponent<fw::HingeJoint>();
      addBreaker(cell);
      if (breakable) joint->setBreakForce(breakForce);
      // Without a body to hold it, the end is held to its place in the world.
      if (auto* body = target ? target->getComponent<fw::Rigidbody>() : nullptr) joint->setConnectedBody(body);
      return;
    }
  }
}

// Added once per joint, so a cell with two joints has two breakers; jointBreak ignores the
// repeated report.
void Chain::addBreaker(fw::GameObject* cell) { cell->addComponent<Breaker>()->parent.reset(this); }

void Chain::addChainOnGreen(fw::GameObject* cell) {
  if (!cell) return;
  if (!setUp_) waitForConnectG.emplace_back(cell);
  else addChainOn(greenCell.get(), cell);
}

void Chain::addChainOnRed(fw::GameObject* cell) {
  if (!cell) return;
  if (!setUp_) waitForConnectR.emplace_back(cell);
  else addChainOn(redCell.get(), cell);
}

void Chain::addChainOn(fw::GameObject* selfCell, fw::GameObject* foreignCell) {
  if (!selfCell || !foreignCell || selfCell == foreignCell) return;
  auto* body = foreignCell->getComponent<fw::Rigidbody>();
  if (!body) return;
  // The joint lives on the asked chain's cell, and this chain's settings decide its strength.
  auto* hinge = selfCell->addComponent<fw::HingeJoint>();
  // The breaker reports to this chain, so when this joint breaks, this chain comes apart and not
  // the one the foreign cell belongs to.
  addBreaker(selfCell);
  hinge->setConnectedBody(body);
  if (breakable) hinge->setBreakForce(breakForce);
}

void Chain::jointBreak() {
  // Several links may go in one step; the chain comes apart once.
  if (broken) return;
  broken = true;
  fw::Log::line("chain " + gameObject().name() + " broke");
  if (auto* sound = getComponent<fw::AudioSource>()) sound->play();
  for (fw::Transform* ch : transform().children()) {
    destroyJoints(ch->gameObject());
    ch->gameObject().setLayerName("Stars");
  }
}

void Chain::split() {
  fw::Log::line("split called");
  // Walks a copy of the list, because setParent below takes the children away from this transform.
  std::vector<fw::Transform*> children = transform().children();
  for (fw::Transform* ch : children) {
    if (auto* j = ch->gameObject().getComponent<fw::Joint>()) scene().destroy(j);
    ch->setParent(nullptr, true);
  }
  scene().destroy(&gameObject());
}

void Chain::stopPhysics() {
  std::vector<fw::Transform*> children = transform().children();
  for (fw::Transform* ch : children) destroyJoints(ch->gameObject());
  for (fw::GameObject* cell : cellsOf(gameObject())) {
    auto* body = cell->getComponent<fw::Rigidbody>();
    // Motion is cleared before the switch to kinematic, so the cell takes no leftover velocity
    // into it.
    body->setAngularVelocity(0);
    body->setVelocity({0, 0});
    body->setKinematic(true);
  }
}

}  // namespace fallwise
