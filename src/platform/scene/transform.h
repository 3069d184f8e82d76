#pragma once
// Pose of a scene object: local position, rotation about z (degrees) and scale, relative to the
// parent; the world pose is derived. Moving a transform from code marks it and everything below
// it as moved, which the physics pushes to its bodies before the next step.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"

namespace fw {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPos_; }
  float localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(float degrees);
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  float rotation() const;  // world, degrees
  Vec3 lossyScale() const;
  void setPosition(Vec3 world);
  void setPosition(Vec2 world) { setPosition(Vec3(world, position().z)); }
  void setRotation(float worldDegrees);
  void translate(Vec3 delta) { setPosition(position() + delta); }

  // Directions of the local axes in the world.
  Vec2 right() const;
  Vec2 up() const;
  Vec2 transformPoint(Vec2 local) const;
  Vec2 inverseTransformPoint(Vec2 world) const;
  Vec2 transformDirection(Vec2 localDir) const { return localDir.rotated(rotation()); }
  Vec2 inverseTransformDirection(Vec2 worldDir) const { return worldDir.rotated(-rotation()); }

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose (the local pose is recomputed); otherwise the local
  // pose is kept and the world pose follows the new parent.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* child(int index) const;
  // A direct child by name, or a path "A/B/C" below this transform.
  Transform* find(std::string_view path) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  bool isChildOf(const Transform& ancestor) const;
  Transform* root();
  // Path from the scene root, "A/B/C".
  std::string path() const;

  // Bumped whenever code moves this transform or any ancestor.
  uint64_t changeStamp() const { return stamp_; }
  // Writes a world pose computed by the physics; marks nothing as moved, so bodies below keep
  // their own poses.
  void setWorldPoseFromPhysics(Vec2 pos, float degrees);
  // Moves this transform to `worldPos` while the children that `keep` picks (all by default) keep
  // their world pose untouched; the others move along, as with setPosition.
  void setPositionKeepChildren(Vec3 worldPos, const std::function<bool(const Transform&)>& keep = {});
  // The same with the choice made ahead: keep[i] for child i (children past its end move along).
  void setPositionKeepChildren(Vec3 worldPos, const std::vector<bool>& keep);

 private:
  friend class GameObject;
  friend class Scene;
  void markMoved();
  void detachFromParent();
  Vec3 worldToLocalPosition(Vec3 world) const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{};
  float localRot_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 1;
};

}  // namespace fw
