#pragma once
// Things a camera draws. A drawable is on its scene's draw list while it is enabled; each camera
// draws the listed ones whose object is active and in its culling mask, further first: larger z
// first, equal z by drawOrder() (larger on top), then by creation order. A new kind of drawable
// is a new class that overrides draw(); the renderer itself does not change.
#include <cstddef>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene.h"

namespace fw {

class DrawContext;  // platform/render/draw_context.h (engine side)

class Drawable : public Component {
  FW_COMPONENT(Drawable)
 public:
  // Among drawables at the same depth, larger is drawn later (on top).
  virtual int drawOrder() const { return 0; }
  // Draws this one through the camera's view.
  virtual void draw(DrawContext& ctx) = 0;

 protected:
  void onListed(bool listed) final;

 private:
  friend class DrawList;
  size_t listIndex_ = size_t(-1);
};

// The enabled drawables of one scene, in no particular order (cameras sort what they draw).
class DrawList : public SceneService {
 public:
  explicit DrawList(Scene&) {}
  const std::vector<Drawable*>& items() const { return items_; }
  void add(Drawable& d);
  void remove(Drawable& d);

 private:
  std::vector<Drawable*> items_;
};

}  // namespace fw
