/*
 * Swaps placeholder walls for randomly drawn pieces of the zone's skin and makes the animated ones
 * blink in turn. A WallSkinObj announces itself on waking through addWall(); WallManagerSlot
 * connects it with the scene's manager, whose replaceWall() does the swap. The manager must have
 * its generator seeded and its lists filled before it claims the slot. Animated pieces are
 * collected in animWalls, from which a chain of pauses and blinks picks one at a time.
 */
#include "walls/wall_manager.h"

#include <functional>
#include <string_view>

#include "objects/moving_platform.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

FW_DEFINE_RECORD(fallwise::WallManager::Pack, WallPack) {
  using P = fallwise::WallManager::Pack;
  t.field("oneBlock", &P::oneBlock);
  t.field("oneBlockLight", &P::oneBlockLight);
  t.field("bigBlock", &P::bigBlock);
  t.field("bigBlockLight", &P::bigBlockLight);
  t.field("hBlock", &P::hBlock);
  t.field("hBlockLight", &P::hBlockLight);
  t.field("vBlockLight", &P::vBlockLight);
  t.field("OLOneBlock", &P::OLOneBlock);
  t.field("OLhBlock", &P::OLhBlock);
}

namespace fallwise {

FW_REGISTER(WallManager, fw::Component) {
  t.field("zoneType", &WallManager::zoneType);
  t.field("packs", &WallManager::packs);
}

FW_REGISTER(WallSkinObj, fw::Component) {
  t.field("kind", &WallSkinObj::kind);
  t.field("hasLight", &WallSkinObj::hasLight);
  t.field("isOutLine", &WallSkinObj::isOutLine);
}

namespace {

constexpr int kHBlock = int(WallManager::Kind::HBlock);
constexpr int kVBlock = int(WallManager::Kind::VBlock);

fw::SkeletonAnimation* firstChildAnimation(const fw::GameObject& go) {
  fw::Transform* first = go.transform().child(0);
  return first ? first->gameObject().getComponent<fw::SkeletonAnimation>() : nullptr;
}

void startPlatform(fw::GameObject& target) {
  if (auto* p = target.getComponent<MovingPlatform>()) {
    // The contour is dropped before activation, so the platform does not start with the one it
    // held until now.
    p->contour.reset();
    p->activate();
  }
}

void copyPlatform(const fw::GameObject& from, fw::GameObject& to) {
  const MovingPlatform* src = from.getComponent<MovingPlatform>();
  // A wall that is no platform adds nothing, and startPlatform() then finds no component and does
  // nothing either.
  if (!src) return;
  auto* dst = to.addComponent<MovingPlatform>();
  fw::copyFields(*src, *dst);
}

uint64_t nameHash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

WallManager* WallManager::of(const fw::Scene& scene) {
  return WallManagerSlot::of(scene);
}

void WallManager::addWall(WallSkinObj& obj) {
  WallManagerSlot::add(obj, [](WallManager& m, WallSkinObj* w) { m.replaceWall(w); });
}

void WallManager::awake() {
  // The scene's name is mixed into the seed, so scenes sharing one current seed can still draw
  // different pieces.
  rng_.seed(fw::Random::currentSeed() ^ nameHash(scene().name()));
  if (zoneType >= 0 && zoneType < int(packs.size())) {
    const Pack& p = packs[size_t(zoneType)];
    // Each list is indexed by int(kind), so the order here has to follow the Kind values. An empty
    // entry means this pack has no piece of that sort.
    samples = {p.oneBlock, p.bigBlock, p.hBlock, {}};
    samplesLight = {p.oneBlockLight, p.bigBlockLight, p.hBlockLight, p.vBlockLight};
    samplesOut = {p.OLOneBlock, {}, p.OLhBlock, {}};
  }
  // Comes last: the callback runs replaceWall(), which needs the generator and the lists set up
  // above.
  WallManagerSlot::claim(*this, [](WallManager& m, WallSkinObj* w) { m.replaceWall(w); });
}

void WallManager::onDestroy() {
  WallManagerSlot::release(*this);
}

// Picks by outline first, then by light. `rotation` and `scale` come in as the placeholder's and
// are changed only when a horizontal piece stands in for a missing vertical one.
const std::vector<fw::Prefab>* WallManager::listFor(const WallSkinObj& obj, float& rotation,
                                                     fw::Vec3& scale) const {
  int k = int(obj.kind);
  if (obj.isOutLine) return &samplesOut[size_t(k)];
  if (!obj.hasLight) return &samples[size_t(k)];
  if (!samplesLight[size_t(k)].empty()) return &samplesLight[size_t(k)];
  // Only for a lit vertical wall without lit pieces of its own. A scale of {1, 4, 1} becomes {4,
  // 1, 1} turned by 90, which covers the same upright area.
  if (k == kVBlock) {
    // A horizontal bar stood upright.
    rotation = 90;
    scale = {scale.y, scale.x, scale.z};
    return &samples[size_t(kHBlock)];
  }
  return &samples[size_t(k)];
}

void WallManager::replaceWall(WallSkinObj* obj) {
  if (!obj || !obj->isAlive()) return;
  fw::GameObject& w = obj->gameObject();
  // A wall of this kind keeps its own object: its animation and platform are started in place and
  // just the marker is removed.
  if (obj->kind == Kind::Unical) {
    if (fw::SkeletonAnimation* a = firstChildAnimation(w)) initAnimWall(a);
    if (!obj->isOutLine) startPlatform(w);
    fw::destroy(obj);
    return;
  }
  const fw::Transform& wt = w.transform();
  fw::Vec3 position = wt.position();
  float rotation = wt.localRotation();
  fw::Vec3 scale = wt.localScale();
  // Read before drawing, because it narrows the choice of pieces below.
  const bool hasPlatform = w.getComponent<MovingPlatform>() != nullptr;
  const std::vector<fw::Prefab>* list = listFor(*obj, rotation, scale);

  // A platform's piece must not be animated on its own object: draw among those that are not.
  std::vector<const fw::Prefab*> usable;
  for (const fw::Prefab& p : *list)
    if (p && (!hasPlatform || !p.rootHas("SkeletonAnimation"))) usable.push_back(&p);
  // With nothing to draw from, the placeholder stays in the scene as it is and loses only its
  // marker.
  if (usable.empty()) {
    fw::Log::format("KIND {0}, LIGHT {1}", fw::enumName(obj->kind), obj->hasLight);
    fw::destroy(obj);
    return;
  }
  const fw::Prefab& pick = *usable[size_t(rng_.range(0, int(usable.size())))];

  const int layer = w.layer();
  const std::string name = w.name();
  // Beside the placeholder, so a parent that hides or clears its children takes the piece too.
  fw::Transform* parent = w.transform().parent();
  fw::GameObject* clone = scene().instantiate(pick, position, rotation, [&](fw::GameObject& g) {
    // The values were read as local ones, so they are set as local ones under the same parent.
    g.transform().setLocalRotation(rotation);
    g.transform().setLocalScale(scale);
    g.setLayer(layer);
    g.setName(name);
    // What the piece's own marker would ask for is decided here already.
    for (WallSkinObj* m : g.getComponents<WallSkinObj>()) fw::destroy(m);
  }, parent);
  if (!clone) {
    fw::destroy(obj);
    return;
  }
  // An animated piece takes over the platform even when it is an outline; one without animation
  // does so only when it is not.
  if (fw::SkeletonAnimation* a = firstChildAnimation(*clone)) {
    initAnimWall(a);
    copyPlatform(w, *clone);
    startPlatform(*clone);
  } else if (!obj->isOutLine) {
    copyPlatform(w, *clone);
    startPlatform(*clone);
  }
  // Last, because the platform's fields are copied from this object above.
  fw::destroy(&w);
}

void WallManager::initAnimWall(fw::SkeletonAnimation* anim) {
  if (!anim || !anim->isAlive()) return;
  // Kept as a Ref, so a piece destroyed later reads as null and can be sorted out before the next
  // draw.
  animWalls.emplace_back(anim);
  anim->setAnimation("defolt", true);
  fw::Ref<WallManager> self(this);
  anim->subscribe([self](fw::SkeletonAnimation& a, const std::string& event) {
    // The piece's "end" event puts it back to its resting animation and starts the pause before
    // the next blink, possibly of another piece.
    if (event != "end" || !self) return;
    a.setAnimation("defolt", true);
    self->scheduleBlink();
  });
  // Only the first piece starts the chain; starting it for each would run several chains side by
  // side.
  if (animWalls.size() == 1) scheduleBlink();
}

void WallManager::scheduleBlink() { startTask(blinkAfterPause()); }

fw::Task WallManager::blinkAfterPause() {
  // The pause is 2 plus a draw from 0 to 3, so it lies between 2 and 5.
  co_await fw::wait(2.0 + double(rng_.range(0.0f, 3.0f)));
  // Pieces destroyed since they were registered are no longer candidates.
  std::erase_if(animWalls, [](const fw::Ref<fw::SkeletonAnimation>& a) { return !a; });
  // The chain ends here when no piece is left. The next one registered makes the list's size 1
  // again and so restarts it.
  if (animWalls.empty()) co_return;
  fw::SkeletonAnimation* a = animWalls[size_t(rng_.range(0, int(animWalls.size())))].get();
  if (a->hasAnimation("blink")) a->setAnimation("blink", false);
  else scheduleBlink();  // a piece that cannot blink passes its turn on
}

void WallSkinObj::awake() { WallManager::addWall(*this); }

}  // namespace fallwise
