/*
 * Measures sprites and converts them to and from scene-file values. Reading checks that the named
 * file exists but stores only its path, so no pixels are decoded then. The natural size is worked
 * out on the first pixelSize() call for a path and kept in a table shared by all sprites, so a
 * file edited while the program runs keeps its old size.
 */
#include "platform/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/render/render_device.h"
#include "platform/scene/resources.h"

namespace fw {

Sprite Sprite::fromImage(std::shared_ptr<const Image> image, Vec2 pivot, float pixelsPerUnit) {
  Sprite s;
  s.image_ = std::move(image);
  s.pivot = pivot;
  // size() divides by this, so zero, a negative number or NaN becomes 100.
  s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return s;
}

Vec2 Sprite::pixelSize() const {
  if (image_) return {float(image_->width()), float(image_->height())};
  if (path_.empty()) return {};
  static std::map<std::string, Vec2> sizes;  // by full path
  std::string full = Resources::path(path_);
  auto it = sizes.find(full);
  if (it != sizes.end()) return it->second;
  Vec2 size{};
  // An SVG says its size in its root; rasterising it only to learn that costs a whole picture.
  if (full.size() > 4 && full.compare(full.size() - 4, 4, ".svg") == 0) {
    std::ifstream in(full, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size = svgNaturalSize(text);
  }
  // Other formats, and SVGs whose root gave no usable size, are decoded whole just to be measured.
  if (size.x <= 0 || size.y <= 0) {
    ensureRenderLibraries();
    if (SDL_Surface* s = IMG_Load(full.c_str())) {
      size = {float(s->w), float(s->h)};
      SDL_FreeSurface(s);
    }
  }
  // A failed load is stored too, as {0, 0}, and is not tried again.
  sizes[full] = size;
  return size;
}

namespace {
// Sparks and bullets are cloned from templates all through a level, each naming the same few
// pictures: a file seen once is not looked for again (a missing one still is, every time).
bool spriteFileExists(const std::string& full) {
  static std::mutex lock;
  static std::unordered_set<std::string> seen;
  {
    std::lock_guard<std::mutex> g(lock);
    if (seen.count(full)) return true;
  }
  // The disk is checked outside the lock so other threads need not wait; two may look up the same
  // path at once, and the set still holds it once.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return false;
  std::lock_guard<std::mutex> g(lock);
  seen.insert(full);
  return true;
}
}  // namespace

void FieldTraits<Sprite>::read(Node j, Sprite& v, LoadContext& c) {
  if (j.isNull()) {
    v = Sprite();
    return;
  }
  std::string path;
  bool obj = false;
  if (j.isText()) path = j.asText();
  else if (j.isObject() && j["path"].isText()) {
    path = j["path"].asText();
    obj = true;
  } else {
    detail::expected(c, "a sprite file path", j);
  }
  if (!spriteFileExists(c.assetPath(path))) c.fail("no sprite file \"" + path + "\"");
  // Replaces the whole sprite, so a pivot or pixelsPerUnit the object leaves out returns to its
  // default.
  v = Sprite(path);
  if (obj) {
    for (auto m : j.members()) {
      if (m.key == "path") continue;
      c.pushPlace("." + m.key);
      if (m.key == "pivot") FieldTraits<Vec2>::read(m.value, v.pivot, c);
      else if (m.key == "pixelsPerUnit") {
        FieldTraits<float>::read(m.value, v.pixelsPerUnit, c);
        if (v.pixelsPerUnit <= 0) c.fail("pixelsPerUnit must be above 0");
      } else c.fail("unknown field \"" + m.key + "\"");
      c.popPlace();
    }
  }
}

Value FieldTraits<Sprite>::write(const Sprite& v, SaveContext&) {
  if (v.path().empty()) return v.image() ? Value("<picture>") : Value();
  // Default settings need only the short text form; otherwise the object form read() accepts is
  // written.
  if (v.pivot == Vec2{0.5f, 0.5f} && v.pixelsPerUnit == 100) return v.path();
  Value o = Value::object();
  o.set("path", v.path());
  o.set("pivot", Value::list({v.pivot.x, v.pivot.y}));
  o.set("pixelsPerUnit", v.pixelsPerUnit);
  return o;
}

}  // namespace fw
