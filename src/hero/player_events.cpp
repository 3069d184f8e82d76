/*
 * Tracks the goo blobs glued to the hero and carries out his two ways of leaving the level. Gluing
 * and letting go go through activeGoo, with lastAddedGoo naming the latest blob still held. On
 * death bang first frees the goo, then turns each listed part into separate debris, and destroys
 * the root last because its position and scene are needed until then. The exit instead starts two
 * tasks, one that keeps the animation on the hero and one that stops it and hides the root.
 */
#include "hero/player_events.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/physics_controller.h"
#include "hero/player_doll.h"
#include "objects/goo.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

namespace fallwise {

namespace {

constexpr float kBurstForce = 500;
constexpr float kGather = 0.1f;

// Writes a few fields of the liquid emitter by name; its class lives with the ambient effects.
class FieldWriter : public fw::LoadContext {
 public:
  // Must not return, so a reported failure becomes an exception that makeBleed catches, and the
  // death goes on.
  [[noreturn]] void fail(const std::string& m) override { throw std::runtime_error(m); }
  // makeBleed writes plain values only, so references, prefabs and assets get empty answers.
  void deferRef(fw::Node, std::function<void(fw::GameObject*)>) override {}
  fw::Prefab loadPrefab(const std::string&) override { return {}; }
  std::string readTextAsset(const std::string&) override { return {}; }
  std::string assetPath(const std::string& r) override { return r; }
  void pushPlace(const std::string&) override {}
  void popPlace() override {}
};

void makeBleed(fw::GameObject* emitter) {
  const fw::TypeInfo* generator = fw::TypeRegistry::find("ParticleGenerator");
  if (!generator) fw::Log::line("blood: no component type \"ParticleGenerator\", the emitter keeps its own settings");
  FieldWriter w;
  for (auto& c : emitter->components()) {
    // Without the registered type no component is touched, but the sprite renderer below is still
    // removed.
    if (!generator || !c->isAlive() || !c->typeInfo().isA(*generator)) continue;
    try {
      // The writes run in order: if one throws, the earlier ones stay applied, the rest are
      // skipped for this component, and the loop goes on to the next.
      fw::writeField(*c, "particlesState", "LAVA", w);
      fw::writeField(*c, "particleForce", fw::Value::list({1, 0}), w);
      fw::writeField(*c, "useRandomVector", true, w);
      fw::writeField(*c, "PARTICLE_LIFETIME", 1, w);
    } catch (const std::exception& e) {
      // An emitter without these settings still bleeds with its own.
      fw::Log::line(std::string("blood: ") + e.what() + ", the emitter keeps its own settings");
    }
  }
  if (auto* sr = emitter->getComponent<fw::SpriteRenderer>()) fw::destroy(sr);
}

}  // namespace

// ---- goo set -------------------------------------------------------------------------------

// By identity, so a blob that is being destroyed can still leave the set.
bool PlayerEvents::holds(const Goo* g) const {
  return g && std::any_of(activeGoo.begin(), activeGoo.end(), [g](const auto& r) { return r.getUnchecked() == g; });
}

// Unlike holds, counts live blobs only, so a set left with nothing but dead references reads as
// empty.
bool PlayerEvents::containGoo() const {
  return std::any_of(activeGoo.begin(), activeGoo.end(), [](const auto& r) { return bool(r); });
}

void PlayerEvents::addGoo(Goo* g) {
  if (!g) return;
  // Adding a held blob again makes no second entry, but it still becomes the latest one and has
  // its light activated.
  if (!holds(g)) activeGoo.emplace_back(g);
  lastAddedGoo.reset(g);
  g->activateLight(Goo::glueGlow());
}

void PlayerEvents::removeGoo(Goo* g) {
  if (!holds(g)) return;
  if (lastAddedGoo.getUnchecked() == g) lastAddedGoo.reset();
  // The blob leaves the set before breakGlue runs, so a call that came back here for it would stop
  // at the holds check. Dead references are swept out in the same pass.
  activeGoo.erase(std::remove_if(activeGoo.begin(), activeGoo.end(),
                                 [g](const auto& r) { return r.getUnchecked() == g || !r; }),
                  activeGoo.end());
  g->breakGlue();
  g->deactivateLight();
}

void PlayerEvents::removeAllGoo() {
  // Iterates over a copy, so the loop stays valid even if breaking the glue changes activeGoo.
  std::vector<fw::Ref<Goo>> snapshot = activeGoo;
  for (auto& g : snapshot)
    if (g) g->breakGlue();
  activeGoo.clear();
  lastAddedGoo.reset();
}

// ---- death ---------------------------------------------------------------------------------

void PlayerEvents::bang() {
  try {
    removeAllGoo();
  } catch (const std::exception& e) {
    // The death completes whatever the goo does.
    fw::Log::line(std::string("death: letting go of the goo failed: ") + e.what());
  }
  PlayerDoll* doll = getComponent<PlayerDoll>();
  if (doll) doll->setLight(false);

  fw::Vec3 c = transform().position();
  for (auto& ref : corpceParts) {
    fw::GameObject* part = ref.get();
    if (!part) continue;
    // Detached with its world position kept, so the part outlives the root and its offset from the
    // centre can still be measured.
    part->transform().setParent(nullptr, true);
    // Without this the hinges would go on tying the debris together.
    for (fw::HingeJoint* j : part->getComponents<fw::HingeJoint>()) fw::destroy(j);

    fw::Vec3 off = part->transform().position() - c;
    float len = off.length();
    fw::Vec3 d = len > 1e-6f ? off / len : fw::Vec3{};
    // The minus sends each part through the centre to the far side. A part 2 units to the right
    // gets a force of 500 to the left and is placed 0.1 left of the centre, so the push drives it
    // outward from there.
    fw::Vec3 f = d * -kBurstForce;
    fw::Vec2 dir = fw::Vec2{f.x, f.y}.normalized();
    fw::Vec3 at = c + fw::Vec3{dir.x, dir.y, 0} * kGather;
    part->transform().setPosition(at);

    if (auto* rb = part->getComponent<fw::Rigidbody>()) rb->addForce({f.x, f.y});
    for (fw::Collider* col : part->getComponents<fw::Collider>()) col->clearMaterial();
    if (!part->getComponent<GraviObject>()) part->addComponent<GraviObject>();

    if (sourcePref && useBlood) {
      fw::GameObject* src = scene().instantiate(sourcePref, fw::Vec3{}, 0, nullptr);
      if (src) {
        src->transform().setParent(&part->transform(), false);
        src->transform().setLocalPosition({0, 0, 0});
        makeBleed(src);
      }
    }
  }
  fw::destroy(&gameObject());
}

// ---- exit ----------------------------------------------------------------------------------

void PlayerEvents::playExitAnim() {
  if (exitPlayed) return;
  exitPlayed = true;
  // With no prefab the reference stays empty, yet both tasks still run and the hero is still
  // hidden.
  exitAnim.reset(exitAnimPref ? scene().instantiate(exitAnimPref, fw::Vec3{}, 0, nullptr) : nullptr);
  startTask(hideAfterExit());
  moveWithRoutine = startTask(moveWith());
}

fw::Task PlayerEvents::hideAfterExit() {
  // Suspending first matters: playExitAnim assigns moveWithRoutine only after it has started this
  // task.
  co_await fw::wait(0.01);
  moveWithRoutine.stop();
  gameObject().setActive(false);
}

// Has no end of its own; hideAfterExit stops it.
fw::Task PlayerEvents::moveWith() {
  for (;;) {
    if (exitAnim) {
      fw::Vec3 p = transform().position();
      exitAnim->transform().setPosition(fw::Vec3{p.x, p.y, p.z - 0.01f});
    }
    co_await fw::nextFrame();
  }
}

FW_REGISTER(PlayerEvents, fw::Component) {
  t.field("corpceParts", &PlayerEvents::corpceParts);
  t.field("sourcePref", &PlayerEvents::sourcePref);
  t.field("exitAnimPref", &PlayerEvents::exitAnimPref);
  t.field("useBlood", &PlayerEvents::useBlood);
  t.message("bang", &PlayerEvents::bang);
  t.message("playExitAnim", &PlayerEvents::playExitAnim);
  t.message("removeAllGoo", &PlayerEvents::removeAllGoo);
}

}  // namespace fallwise
