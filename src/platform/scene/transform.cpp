/*
 * Keeps the links of the scene tree and derives world poses from local ones. Only local values are
 * stored, so position(), rotation() and lossyScale() walk up the parents on each call, and the
 * world setters convert back through the parent's pose. Setters meant for code stamp what they
 * move from one shared counter, while the physics setter stamps nothing. Reparenting and
 * reordering also report through detail::hierarchyChanged().
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace fw {

namespace {
uint64_t gStamp = 1;

// An axis with scale 0 cannot be inverted; 0 stands in so that the division puts no infinity into
// a local pose.
float safeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Every transform in the subtree gets a new, larger stamp, so comparing a remembered stamp with
// changeStamp() tells whether it moved since.
void Transform::markMoved() {
  stamp_ = ++gStamp;
  for (Transform* c : children_) c->markMoved();
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  markMoved();
}
void Transform::setLocalRotation(float d) {
  localRot_ = d;
  markMoved();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  markMoved();
}

// Scales by the parent, then rotates, then shifts; worldToLocalPosition() undoes this in reverse
// order. Under a parent at (10, 0) with scale 2 and rotation 180, local (1, 0) becomes (2, 0),
// then (-2, 0), then (8, 0).
Vec3 Transform::position() const {
  if (!parent_) return localPos_;
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossyScale();
  Vec2 scaled{localPos_.x * ps.x, localPos_.y * ps.y};
  Vec2 w = scaled.rotated(parent_->rotation());
  return {pp.x + w.x, pp.y + w.y, pp.z + localPos_.z * ps.z};
}

// Angles add up without wrapping: 350 under a parent at 20 gives 370.
float Transform::rotation() const { return parent_ ? parent_->rotation() + localRot_ : localRot_; }

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::worldToLocalPosition(Vec3 w) const {
  if (!parent_) return w;
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossyScale();
  Vec2 d = Vec2{w.x - pp.x, w.y - pp.y}.rotated(-parent_->rotation());
  return {safeDiv(d.x, ps.x), safeDiv(d.y, ps.y), safeDiv(w.z - pp.z, ps.z)};
}

void Transform::setPosition(Vec3 w) {
  localPos_ = worldToLocalPosition(w);
  markMoved();
}

void Transform::setRotation(float d) {
  localRot_ = parent_ ? d - parent_->rotation() : d;
  markMoved();
}

Vec2 Transform::right() const { return Vec2{1, 0}.rotated(rotation()); }
Vec2 Transform::up() const { return Vec2{0, 1}.rotated(rotation()); }

Vec2 Transform::transformPoint(Vec2 local) const {
  Vec3 s = lossyScale();
  Vec2 w = Vec2{local.x * s.x, local.y * s.y}.rotated(rotation());
  return position().xy() + w;
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
  Vec3 s = lossyScale();
  Vec2 d = (world - position().xy()).rotated(-rotation());
  return {safeDiv(d.x, s.x), safeDiv(d.y, s.y)};
}

Transform* Transform::child(int i) const {
  return (i >= 0 && i < int(children_.size())) ? children_[size_t(i)] : nullptr;
}

// Empty parts and "." are skipped, so an empty path gives this transform; ".." above a root gives
// null. Among siblings of one name the first is taken, and the others are not tried if the rest of
// the path fails there.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : owner_->scene().roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  std::erase(list, this);
  // Clamped after the removal, so a large index means the last place: with three children, index 5
  // becomes 2, behind the two that remain.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, this);
  detail::hierarchyChanged();
}

// A transform counts as its own child, which is how setParent() also refuses a transform as its
// own parent.
bool Transform::isChildOf(const Transform& a) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &a) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

std::string Transform::path() const {
  if (!parent_) return owner_->name();
  return parent_->path() + "/" + owner_->name();
}

// Leaves the transform in neither a child list nor the root list; setParent() lists it again right
// after.
void Transform::detachFromParent() {
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    detail::hierarchyChanged();
  } else {
    owner_->scene().removeRoot(this);
  }
}

void Transform::setParent(Transform* p, bool keepWorld) {
  if (p == parent_) return;
  if (p && p->isChildOf(*this)) return;  // would make a cycle
  // The world pose and active state depend on parent_, so they are read before it changes.
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = owner_->activeInHierarchy();
  detachFromParent();
  parent_ = p;
  detail::hierarchyChanged();
  if (p) p->children_.push_back(this);
  else owner_->scene().addRoot(this);
  if (keepWorld) {
    if (p) {
      Vec3 ps = p->lossyScale();
      localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    } else {
      localScale_ = ws;
    }
    // Both setters convert through the new parent, so parent_ must already be set.
    setRotation(wr);
    setPosition(wp);
  }
  markMoved();
  // Runs last, when links and pose are already the new ones, and passes the state from before the
  // move.
  owner_->scene().onActiveChanged(*owner_, wasActive);
}

// Only x, y and rotation are written; the local z stays as it was.
void Transform::setWorldPoseFromPhysics(Vec2 pos, float deg) {
  if (!parent_) {
    localPos_.x = pos.x;
    localPos_.y = pos.y;
    localRot_ = deg;
    return;
  }
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossyScale();
  float pr = parent_->rotation();
  Vec2 d = Vec2{pos.x - pp.x, pos.y - pp.y}.rotated(-pr);
  localPos_.x = safeDiv(d.x, ps.x);
  localPos_.y = safeDiv(d.y, ps.y);
  localRot_ = deg - pr;
}

void Transform::setPositionKeepChildren(Vec3 worldPos, const std::function<bool(const Transform&)>& keep) {
  std::vector<bool> mask(children_.size(), true);
  if (keep)
    for (size_t i = 0; i < children_.size(); ++i) mask[i] = keep(*children_[i]);
  setPositionKeepChildren(worldPos, mask);
}

void Transform::setPositionKeepChildren(Vec3 worldPos, const std::vector<bool>& keep) {
  struct Kept {
    Transform* t;
    Vec3 pos;
    float rot;
  };
  // Called every frame for the hero: the buffer stays, and this transform's own pose is worked
  // out once for all its children (the same sums position() and setWorldPoseFromPhysics() do).
  static thread_local std::vector<Kept> kept;
  kept.clear();
  const Vec3 was = position();
  const Vec3 scale = lossyScale();
  const float rot = rotation();
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!(i < keep.size() && keep[i])) continue;
    Transform* c = children_[i];
    Vec2 w = Vec2{c->localPos_.x * scale.x, c->localPos_.y * scale.y}.rotated(rot);
    kept.push_back({c, {was.x + w.x, was.y + w.y, was.z + c->localPos_.z * scale.z}, rot + c->localRot_});
  }
  localPos_ = worldToLocalPosition(worldPos);
  // markMoved() would stamp the kept children too, so this transform is stamped alone and the
  // others one by one.
  stamp_ = ++gStamp;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!(i < keep.size() && keep[i])) children_[i]->markMoved();
  // Children keep their world pose and are not marked as moved: bodies below stay untouched.
  const Vec3 now = position();
  // The move changed neither rotation nor scale, so the earlier values still hold. Moving from (0,
  // 0) to (3, 0), unrotated at scale 1, turns a kept child's local (1, 0) into (-2, 0).
  for (auto& k : kept) {
    Vec2 d = Vec2{k.pos.x - now.x, k.pos.y - now.y}.rotated(-rot);
    k.t->localPos_.x = safeDiv(d.x, scale.x);
    k.t->localPos_.y = safeDiv(d.y, scale.y);
    k.t->localRot_ = k.rot - rot;
    k.t->localPos_.z = safeDiv(k.pos.z - now.z, scale.z);
  }
}

}  // namespace fw
