#pragma once
// Engine-internal: one SDL renderer (window or off-screen surface) with its texture caches.
// Game code never includes this.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/math/vec.h"
#include "platform/render/image.h"

namespace fw {

class RenderDevice {
 public:
  // Draws into a surface of w x h pixels with SDL's software renderer (no display needed).
  static std::unique_ptr<RenderDevice> offscreen(int w, int h);
  // Draws into a window's renderer (not owned).
  static std::unique_ptr<RenderDevice> forRenderer(SDL_Renderer* r);
  ~RenderDevice();

  SDL_Renderer* sdl() const { return r_; }
  int width() const;
  int height() const;
  // Off-screen only: a new surface size (the caches are kept when the size is the same).
  void resize(int w, int h);
  Image readPixels() const;

  // Textures, cached. Colour/alpha modulation and blend mode are reset by each getter: pictures
  // without a transparent pixel are copied (no blending) until an alpha below 1 is set with
  // setModulation.
  // An SVG (or other picture file) rasterised at w x h pixels. `owner` (the drawing component)
  // lets the cache see sizes that change every frame (a sprite being scaled): those are rounded
  // up in small steps instead of rasterising each frame.
  SDL_Texture* fileTexture(const std::string& path, int w, int h, const void* owner = nullptr);
  SDL_Texture* imageTexture(const std::shared_ptr<const Image>& img);
  enum class Procedural { White, Glow, Sphere, Cylinder, Ring };
  // Shaded shapes and glows drawn at w x h pixels (White is a tiny texture for any size).
  SDL_Texture* procedural(Procedural kind, int w = 0, int h = 0, const void* owner = nullptr);
  struct TextTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  // White text at pixel size `px`, wrapped at wrapPx (0: only at line breaks); align 0 left,
  // 1 centre, 2 right.
  TextTexture text(const std::string& s, int px, bool bold, int wrapPx, int align);

  // Drops textures not used for a while once the cache grows large; call once per frame.
  void endFrame();

 private:
  RenderDevice() = default;
  struct Entry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    size_t bytes = 0;
    uint64_t lastUse = 0;
    bool opaque = false;
  };
  static SDL_Texture* prepare(const Entry& e);
  void clearCaches();
  void touch(Entry& e) { e.lastUse = frame_; }
  // The raster size to use for a wanted size: exact while steady, rounded while changing.
  std::pair<int, int> rasterSize(int w, int h, const void* owner);

  SDL_Renderer* r_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // off-screen target (owned)
  bool ownsRenderer_ = false;
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  std::map<std::tuple<std::string, int, int>, Entry> files_;
  std::map<const Image*, std::pair<std::weak_ptr<const Image>, Entry>> images_;
  std::map<std::tuple<Procedural, int, int>, Entry> procedural_;
  std::unordered_map<const void*, std::pair<int, int>> lastSize_;
  std::map<std::tuple<std::string, int, bool, int, int>, Entry> texts_;
};

// The SVG text with its root element asked to draw at exactly w x h pixels, stretched on each
// axis independently (preserveAspectRatio "none" over its own view box). The SVG library keeps
// a picture's aspect ratio when it is asked for a size; art drawn into another shape would come
// back narrower and be stretched, blurred, when drawn. Answers the text unchanged when its root
// gives neither a view box nor a width and height.
std::string svgSizedTo(const std::string& svg, int w, int h);

// Colour and alpha modulation of a texture from one of the getters; an alpha below 1 blends even
// a picture that is opaque itself.
void setModulation(SDL_Texture* t, Color c);

// Quantises a wanted raster size: the size itself up to 64, then steps of about 1/16.
int quantizeRasterSize(int px);

// SDL subsystems shared by the renderer: SDL_image and SDL_ttf, initialised once on first use.
void ensureRenderLibraries();
// The UI font path (DejaVu Sans): assets/fonts/ first, then the system copy.
const std::string& uiFontPath(bool bold);

}  // namespace fw

namespace fw {
class Scene;
class Camera;
struct RenderOptions;
// Engine-internal drawing entry points (render.cpp, ui_draw.cpp).
void drawScene(RenderDevice& d, const Scene& scene, const RenderOptions& opts);
void drawCamera(RenderDevice& d, const Scene& scene, const Camera& cam);
namespace ui {
void drawCanvases(RenderDevice& d, const Scene& scene);
}
// Colour byte from 0..1.
inline Uint8 colorByte(float v) { return Uint8(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); }
}  // namespace fw
