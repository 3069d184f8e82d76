#pragma once
// Engine-internal: one SDL renderer (window or off-screen surface) with its texture caches.
// Game code never includes this.
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/image.h"

namespace fw {

class Scene;

// A picture file rasterised into an ARGB8888 surface (SVGs at exactly w x h, but for an SVG of
// one colour, kept at 16 x 16; other pictures at their own size); null when unreadable. Safe on
// any thread.
struct Raster {
  SDL_Surface* surface = nullptr;
  bool opaque = false;  // no pixel with alpha below 255
  bool uniform = false;  // every pixel the same (ARGB `pixel`): a flat fill, whatever its size
  uint32_t pixel = 0;
  bool rowsUniform = false;  // each row of one colour (a vertical gradient)
  SDL_Rect core{0, 0, 0, 0};  // a big translucent picture's opaque middle (empty: none worth it)
  // A big raster's texture memory, its pages already faulted in by the worker thread that made
  // it: its texture takes it instead of fresh memory (whose first touch costs the drawing thread
  // milliseconds per screenful). Null for small pictures; freed with the surface by freeRaster.
  void* textureMemory = nullptr;
  size_t textureMemoryBytes = 0;
};
Raster rasteriseFile(const std::string& fullPath, int w, int h);
// Readies textureMemory for r (on the calling thread) when its surface is big.
void prepareTextureMemory(Raster& r);
void freeRaster(Raster& r);

// Background threads rasterising picture files ahead of their first draw. Results wait to be
// taken; what is still queued or unclaimed is dropped by clear() and the destructor.
class RasterWorker {
 public:
  using Key = std::tuple<std::string, int, int>;  // asset path, width, height
  // Threads are started as work comes, up to `threads` (default: a few, leaving a core free).
  explicit RasterWorker(int threads = 0);
  ~RasterWorker();
  void add(const Key& key, std::string fullPath);
  // The picture for key: at once when done, after waiting when it is being made or still queued
  // (it then goes first in line); nullopt when it is not asked for.
  std::optional<Raster> take(const Key& key);
  // The picture for key if it is done; never waits, leaves it queued otherwise.
  std::optional<Raster> takeDone(const Key& key);
  // One finished picture, if any.
  std::optional<std::pair<Key, Raster>> takeAny();
  void clear();

 private:
  void run();
  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<std::pair<Key, std::string>> queue_;
  std::set<Key> busy_;
  std::map<Key, Raster> finished_;
  bool stop_ = false;
  int threadCount_;
  std::vector<std::thread> threads_;
};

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
  // A rectangle in one colour, blended when its alpha is below 1, on whole pixels as the
  // renderer's own rectangle fill places it. Software blending of a filled rectangle goes pixel
  // by pixel; a translucent one is copied instead from a small opaque texture of its colour with
  // the alpha as its modulation (the same picture, several times faster).
  void fillRect(const SDL_FRect& rect, Color c);
  // A light's glow of w x h pixels in `tint` (alpha: its strength), for additive drawing with no
  // further modulation. A light that keeps its size and tint from one frame to the next gets a
  // texture with the tint baked into its pixels (the software renderer adds an unmodulated
  // texture far faster); one that changes is the shared glow modulated live. Both add the same
  // light, within a unit of rounding.
  SDL_Texture* glow(int w, int h, Color tint, const void* owner);
  struct TextTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool tinted = false;  // the tint is in the pixels: draw it with no modulation
  };
  // White text at pixel size `px`, wrapped at wrapPx (0: only at line breaks); align 0 left,
  // 1 centre, 2 right.
  TextTexture text(const std::string& s, int px, bool bold, int wrapPx, int align);
  // The same text in `tint` (its alpha too) baked into the pixels (`tinted`), to be drawn
  // unmodulated: the software renderer blends a modulated picture on a generic path, about ten
  // times slower than a plain one. The last tint of each text is kept, so a fading text
  // re-tints in one pass. Elsewhere (or in white) the white text, to be modulated.
  TextTexture text(const std::string& s, int px, bool bold, int wrapPx, int align, Color tint);

  // Drops textures not used for a while once the cache grows large; call once per frame.
  void endFrame();

  // A frame drawn exactly as the last one need not be drawn again where the target keeps its
  // pixels (off-screen): a level held still under a window, a paused game. Every drawing step
  // notes what it draws (note*()) into a fingerprint of the frame. After two frames alike,
  // the next is first walked as a probe, in which the steps only note and draw nothing; when
  // it matches, the target already holds it.
  // beginFrame: true when this frame is to be probed first (`mayKeep`: nothing reads the frame
  // half drawn, no capture or overlay). endProbe: true when the probe matched the last frame.
  bool beginFrame(bool mayKeep);
  bool endProbe();
  void endDrawn(bool mayKeep);
  // While probing the steps draw nothing.
  bool probing() const { return probing_; }
  // The target was drawn on outside the steps: the next frame is drawn whole.
  void forgetLastFrame() { lastValid_ = false; steadyFrames_ = 0; }
  void note(const void* data, size_t n);
  void noteTexture(SDL_Texture* t);  // which picture (its contents too), its modulation and blend
  // A copy step: noted, and whether to draw it (false while probing).
  bool noteCopy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint& centre, int flip,
                const SDL_Rect* clip = nullptr);
  bool noteGeometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni);
  // Its contents changed in place (SDL_UpdateTexture): it counts as another picture.
  static void changed(SDL_Texture* t) { if (t) SDL_SetTextureUserData(t, nullptr); }

  // Readies the pictures of a scene that is loaded but not shown yet (the level behind a loading
  // screen), so its first frame finds them: the first call walks what its cameras and canvases
  // would draw at this size and queues the picture files on background threads; each call then
  // makes textures of what is ready, a few milliseconds' worth. Call once per frame while it waits.
  void warmUp(const Scene& next);
  // Called as each frame of `scene` begins. The first frame of a scene queues what it shows on
  // the worker threads (the frame takes each as it is finished and rasterises the queued ones
  // itself meanwhile); once that frame is drawn, what the scene keeps hidden (comic pages to
  // come, menus, windows) is queued and made while it shows.
  void showing(const Scene& scene);
  // Whether a picture texture from fileTexture has every pixel the same, and which colour then
  // (to be drawn as a filled rectangle: far cheaper to blend than a picture).
  // `askedW` x `askedH`: the size it was asked at, which a blit of its raster would have.
  bool uniformColor(SDL_Texture* t, Color& out, int* askedW = nullptr, int* askedH = nullptr) const;
  // Draws a file texture whose rows are each of one colour (a vertical gradient backdrop) 1:1 at
  // dst in the software renderer, tinted by an alpha: rows of equal alpha are copied together
  // from an opaque copy of the picture with that alpha as the modulation, several times faster
  // than blending it pixel by pixel (the same picture within a unit of rounding). False, having
  // drawn nothing, when that does not apply (another picture, size, or a colour tint).
  bool drawRowBands(SDL_Texture* t, const SDL_FRect& dst, Color tint);
  // A picture texture with its colour and alpha modulation baked into a copy of its pixels (the
  // same blend, no modulation), where the software renderer would blend it modulated on its
  // generic path, several times slower (a wall face fading). Small pictures only; anything else
  // comes back as it is.
  SDL_Texture* unmodulated(SDL_Texture* t);
  // Draws a big picture with a translucent rim 1:1, unturned, unmodulated at dst (whole pixels)
  // in two parts: its opaque middle copied (no blending), the rim around it blended; the same
  // pixels at about half the cost. False, having drawn nothing, when that does not apply.
  bool copySplit(SDL_Texture* t, const SDL_FRect& dst);
  // Bytes of pixels the cached textures hold.
  size_t cachedBytes() const { return bytes_; }
  // Off: every picture is drawn from its own raster, waiting for the workers where they have it
  // in hand, so a frame comes out the same however the threads run (captures, headless runs).
  void drawStandIns(bool on) { standIns_ = on; }
  // Whether a texture of the file at exactly w x h is in the cache.
  bool hasFile(const std::string& path, int w, int h) const { return files_.count(std::make_tuple(path, w, h)) > 0; }
  // True while warmUp walks a scene: the getters only note what is asked and answer null, and
  // nothing may be drawn.
  bool collecting() const { return collecting_; }
  // While collecting: hidden objects and canvases are walked too.
  bool collectingHidden() const { return collecting_ && collectingHidden_; }

 private:
  RenderDevice() = default;
  struct Entry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    size_t bytes = 0;
    uint64_t lastUse = 0;
    bool opaque = false;
    bool warmed = false;  // made on the worker (ahead of its first draw, or to replace a stand-in)
    uint64_t madeAt = 0;
  };
  static SDL_Texture* prepare(const Entry& e);
  // Textures of pictures the worker has finished, for up to budgetMs of this frame.
  void adoptFinished(Uint64 budgetMs);
  // A texture the worker made of the same file at a size near w x h, to draw (scaled) until the
  // exact one is ready.
  // Only one whose width over height is within a few percent of `aspect` (the drawn shape's).
  Entry* standIn(const std::string& path, int w, int h, float aspect, bool anyScale);
  void clearCaches();
  void touch(Entry& e) { e.lastUse = frame_; }
  // The raster size to use for a wanted size: exact while steady, rounded while changing.
  std::pair<int, int> rasterSize(int w, int h, const void* owner, bool* changing = nullptr);

  using TextKey = std::tuple<std::string, int, bool, int, int>;
  using ProceduralKey = std::tuple<Procedural, int, int>;
  void addFile(const std::tuple<std::string, int, int>& key, Raster r, bool warmed = false);

  bool collecting_ = false;
  bool probing_ = false;
  uint64_t hash_ = 0, lastHash_ = 0;
  bool lastValid_ = false;
  int steadyFrames_ = 0;
  bool standIns_ = true;
  bool collectingHidden_ = false;
  const Scene* shownScene_ = nullptr;
  std::string shownName_;
  bool hiddenPending_ = false;  // the shown scene's hidden parts are queued once its first frame is drawn
  // Queues the pictures `scene` draws (then, with hiddenToo, those of its hidden parts).
  void collect(const Scene& scene, bool hiddenToo);
  const Scene* warmScene_ = nullptr;
  std::string warmName_;
  std::vector<TextKey> wantedTexts_;
  std::vector<ProceduralKey> wantedProcedural_;
  std::unique_ptr<RasterWorker> worker_;
  SDL_Renderer* r_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // off-screen target (owned)
  bool ownsRenderer_ = false;
  bool software_ = false;  // SDL's software renderer: every blend is done pixel by pixel here
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  std::map<std::tuple<std::string, int, int>, Entry> files_;
  std::map<const Image*, std::pair<std::weak_ptr<const Image>, Entry>> images_;
  std::map<std::tuple<Procedural, int, int>, Entry> procedural_;
  // The size each owner was last drawn at, and in which frame. Owners are known by address only:
  // one that has not drawn for a few frames (or since another scene showed) may be a new object
  // at a dead one's address, so its size counts as new, not as changing.
  struct SeenSize {
    int w = 0, h = 0;
    uint64_t frame = 0;
  };
  std::unordered_map<const void*, SeenSize> lastSize_;
  bool seenLately(const SeenSize& s) const { return s.frame + 2 >= frame_; }
  std::map<std::tuple<std::string, int, bool, int, int>, Entry> texts_;
  struct TintedText {
    Entry e;
    SDL_Surface* white = nullptr;  // the text's own pixels, to tint again
    uint32_t rgba = 0;            // the tint baked into e
  };
  std::map<TextKey, TintedText> tinted_;
  void dropTinted(TintedText& t);
  std::map<uint32_t, Entry> solids_;  // by RGB
  std::map<std::tuple<int, int, uint32_t>, Entry> glows_;  // baked: size, RGBA
  std::unordered_map<const void*, uint32_t> lastTint_;
  struct Uniform {
    uint32_t pixel;
    int w, h;  // the size the picture was asked at (its texture is kept small)
  };
  std::unordered_map<SDL_Texture*, Uniform> uniform_;  // file textures of one colour
  struct Bands {
    SDL_Texture* opaque = nullptr;  // the rows' colours without alpha, kBandTile wide
    std::vector<Uint8> alpha;       // each row's alpha
    std::vector<uint32_t> rgb;      // each row's colour
  };
  std::unordered_map<SDL_Texture*, Bands> bands_;  // file textures of one colour per row
  void forget(SDL_Texture* t);  // drops what is kept beside a texture about to go
  // The off-screen target's pixels, to blend a translucent colour into directly (what the
  // renderer drew so far flushed first); null where that does not apply (a window, a clip).
  SDL_Surface* directTarget();
  std::unordered_map<SDL_Texture*, SDL_Rect> cores_;  // big translucent pictures' opaque middles
  std::unordered_map<SDL_Texture*, SDL_Surface*> smallPixels_;  // small translucent pictures' own pixels
  struct Modulated {
    SDL_Texture* tex = nullptr;
    uint32_t rgba = 0;  // the modulation baked into it
  };
  std::unordered_map<SDL_Texture*, Modulated> modulated_;
};

// The SVG text with its root element asked to draw at exactly w x h pixels, stretched on each
// axis independently (preserveAspectRatio "none" over its own view box). The SVG library keeps
// a picture's aspect ratio when it is asked for a size; art drawn into another shape would come
// back narrower and be stretched, blurred, when drawn. Answers the text unchanged when its root
// gives neither a view box nor a width and height.
std::string svgSizedTo(const std::string& svg, int w, int h);

// SDL_RenderCopyExF (SDL_RenderCopyF when angle and flip are none), cropped first to the part
// that can reach a target of targetW x targetH pixels. The software renderer scales or turns a
// blit whole (into a temporary surface of its full size) before clipping it, so a big picture
// mostly off the screen costs as much as one filling it. The crop keeps whole source texels; the
// cut edges may land a fraction of a pixel apart from where the uncut blit would put them.
void copyCropped(SDL_Renderer* r, int targetW, int targetH, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst,
                 double angle, const SDL_FPoint& centre, SDL_RendererFlip flip);

// Colour and alpha modulation of a texture from one of the getters; an alpha below 1 blends even
// a picture that is opaque itself.
void setModulation(SDL_Texture* t, Color c);

// The size an SVG's root gives itself (width and height in user units, else its view box);
// {0, 0} when it gives neither.
Vec2 svgNaturalSize(const std::string& svg);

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
// What drawScene would draw of `scene`, asked of `d` while it collects (RenderDevice::warmUp).
void collectScene(RenderDevice& d, const Scene& scene);
namespace ui {
void drawCanvases(RenderDevice& d, const Scene& scene);
}
// Colour byte from 0..1.
inline Uint8 colorByte(float v) { return Uint8(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); }
}  // namespace fw
