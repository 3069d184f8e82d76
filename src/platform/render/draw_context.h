#pragma once
// Engine-internal: what a drawable draws with. The camera's view (world to pixels) on the device
// it draws into, and the few drawing steps the built-in drawables share.
#include <SDL.h>

#include "platform/math/vec.h"
#include "platform/render/image.h"
#include "platform/render/render_device.h"

namespace fw {

struct View {
  float cx, cy, ppu, w, h;
  SDL_FPoint toPx(Vec2 p) const { return {(p.x - cx) * ppu + w * 0.5f, h * 0.5f - (p.y - cy) * ppu}; }
};

class DrawContext {
 public:
  DrawContext(RenderDevice& device, const View& view) : device_(device), view_(view) {}

  // For pictures; what draws straight on the device calls flushClear() first.
  RenderDevice& device() const { return device_; }
  const View& view() const { return view_; }
  SDL_Renderer* sdl() const {
    return device_.sdl();
  }
  // The camera's clear, held back until something draws: a first picture that covers the whole
  // target opaquely (a level's backdrop) is drawn over it anyway, and a full-screen clear in the
  // software renderer costs about half a millisecond at 1920x1080.
  void clearBeforeDrawing(Color c) {
    clearPending_ = true;
    clearColor_ = c;
  }
  void flushClear() const;

  // Whole pixels covered by a world length at this view.
  int px(float worldSize) const;
  // Colour and alpha modulation of a texture.
  static void setMods(SDL_Texture* t, Color c);
  // Draws `tex` as a world rectangle of sizeWorld (signs flip) with its pivot at `pos`, turned by
  // `rotation` degrees counter-clockwise.
  void quad(SDL_Texture* tex, Vec2 pos, Vec2 sizeWorld, Vec2 pivot, float rotation, bool flipX, bool flipY);
  // Limits the quads drawn from now on to the convex quadrilateral `px` (target pixels), until
  // clearClip(). False when it covers nothing, so nothing would show.
  bool setClip(const SDL_FPoint px[4]);
  void clearClip() { clipped_ = false; }
  bool clipped() const { return clipped_; }

  // Redraws the pixels already drawn within the radius around `pos` as a lens of `strength`
  // (the "_DistortionStrength"; distortion.h).
  void distortion(Vec2 pos, float radiusWorld, float strength);

 private:
  // A quad clipped to a turned quadrilateral: drawn as textured triangles.
  void clippedQuad(SDL_Texture* tex, const SDL_FPoint corners[4], bool flipX, bool flipY);

  RenderDevice& device_;
  View view_;
  mutable bool clearPending_ = false;
  Color clearColor_;
  bool clipped_ = false;
  bool clipIsRect_ = false;
  SDL_FPoint clip_[4]{};  // counter-clockwise on the screen
  SDL_Rect clipRect_{};
};

// Clears the context's clip when it goes out of scope.
class ClipScope {
 public:
  explicit ClipScope(DrawContext& ctx) : ctx_(ctx) {}
  ~ClipScope() { ctx_.clearClip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  DrawContext& ctx_;
};

}  // namespace fw
