#include "platform/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <map>

#include "platform/render/render_device.h"
#include "platform/scene/resources.h"

namespace fw {

Sprite Sprite::fromImage(std::shared_ptr<const Image> image, Vec2 pivot, float pixelsPerUnit) {
  Sprite s;
  s.image_ = std::move(image);
  s.pivot = pivot;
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
  ensureRenderLibraries();
  Vec2 size{};
  if (SDL_Surface* s = IMG_Load(full.c_str())) {
    size = {float(s->w), float(s->h)};
    SDL_FreeSurface(s);
  }
  sizes[full] = size;
  return size;
}

void FieldTraits<Sprite>::read(const JsonNode& j, Sprite& v, LoadContext& c) {
  if (j.is_null()) {
    v = Sprite();
    return;
  }
  std::string path;
  const JsonNode* obj = nullptr;
  if (j.is_string()) path = j.get<std::string>();
  else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
    path = j["path"].get<std::string>();
    obj = &j;
  } else {
    detail::expected(c, "a sprite file path", j);
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(c.assetPath(path), ec)) c.fail("no sprite file \"" + path + "\"");
  v = Sprite(path);
  if (obj) {
    for (auto it = obj->begin(); it != obj->end(); ++it) {
      if (it.key() == "path") continue;
      c.pushPlace("." + it.key());
      if (it.key() == "pivot") FieldTraits<Vec2>::read(it.value(), v.pivot, c);
      else if (it.key() == "pixelsPerUnit") {
        FieldTraits<float>::read(it.value(), v.pixelsPerUnit, c);
        if (v.pixelsPerUnit <= 0) c.fail("pixelsPerUnit must be above 0");
      } else c.fail("unknown field \"" + it.key() + "\"");
      c.popPlace();
    }
  }
}

JsonNode FieldTraits<Sprite>::write(const Sprite& v, SaveContext&) {
  if (v.path().empty()) return v.image() ? JsonNode("<picture>") : JsonNode(nullptr);
  if (v.pivot == Vec2{0.5f, 0.5f} && v.pixelsPerUnit == 100) return v.path();
  JsonNode o = JsonNode::object();
  o["path"] = v.path();
  o["pivot"] = JsonNode::array({v.pivot.x, v.pivot.y});
  o["pixelsPerUnit"] = v.pixelsPerUnit;
  return o;
}

}  // namespace fw
