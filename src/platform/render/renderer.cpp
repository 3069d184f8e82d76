/*
 * Registers the drawable components and their fields, keeps a scene's list of them, and draws
 * sprites, tiled strips, simple shapes and light glows. A draw turns the transform's scale into a
 * world size, asks the RenderDevice for a cached texture at the matching pixel size, sets its
 * modulation or blend where needed, and passes it to DrawContext::quad. The renderers first open a
 * ClipScope and call clipToMask, which can cancel the whole draw. Spheres and cylinders with a
 * picture file are built as lit triangle meshes instead, then drawn a second time for their shine.
 * A null texture ends or skips the drawing, as happens while the device is only collecting what a
 * scene needs.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/draw_context.h"
#include "platform/scene/type_info.h"

namespace fw {

FW_REGISTER(Drawable, Component) {}

FW_REGISTER(SpriteMask, Component) { t.field("size", &SpriteMask::size); }

FW_REGISTER(Renderer, Drawable) {
  t.field("material", &Renderer::material);
  t.field("sortingOrder", &Renderer::sortingOrder);
  t.field("maskInteraction", &Renderer::maskInteraction);
  t.field("mask", &Renderer::mask);
}

FW_REGISTER(SpriteRenderer, Renderer) {
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("color", &SpriteRenderer::color);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
  t.field("size", &SpriteRenderer::size);
}

FW_REGISTER(TiledSprite, SpriteRenderer) { t.field("tileAspect", &TiledSprite::tileAspect); }

FW_REGISTER(PointLight, Drawable) {
  t.field("color", &PointLight::color);
  t.field("intensity", &PointLight::intensity);
  t.field("range", &PointLight::range);
}

FW_REGISTER(Primitive, Renderer) { t.field("shape", &Primitive::shape); }

// ---- the draw list ----

void Drawable::onListed(bool listed) {
  // Removal looks the list up with findService and accepts null, so a drawable can leave a scene
  // that has no list.
  Scene& s = scene();
  if (listed) s.service<DrawList>().add(*this);
  else if (DrawList* l = s.findService<DrawList>()) l->remove(*this);
}

// An index of size_t(-1) means "not listed", which makes a second add harmless. Otherwise
// listIndex_ must equal the drawable's slot in items_; remove relies on that.
void DrawList::add(Drawable& d) {
  if (d.listIndex_ != size_t(-1)) return;
  d.listIndex_ = items_.size();
  items_.push_back(&d);
}

// Fills the gap with the last item instead of shifting, so list order is not kept. Removing B from
// A, B, C, D leaves A, D, C with D's index now 1. An unlisted drawable fails the range check. The
// reset of listIndex_ comes last because d may itself be the last item, whose index was just
// written again.
void DrawList::remove(Drawable& d) {
  size_t i = d.listIndex_;
  if (i >= items_.size() || items_[i] != &d) return;
  items_[i] = items_.back();
  items_[i]->listIndex_ = i;
  items_.pop_back();
  d.listIndex_ = size_t(-1);
}

// ---- masks ----

void SpriteMask::corners(Vec2 out[4]) const {
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  // The half extents keep the sign of the scale. The corners go round the rectangle in order, and
  // a negative scale on one axis reverses their direction.
  Vec2 half{0.5f * size.x * scale.x, 0.5f * size.y * scale.y};
  Vec2 c = tr.position().xy();
  float rot = tr.rotation();
  const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  for (int i = 0; i < 4; ++i) out[i] = c + local[i].rotated(rot);
}

// Answers whether to draw at all. A renderer that wants a mask but has none, or an inactive one,
// is hidden instead of being drawn unmasked.
bool Renderer::clipToMask(DrawContext& ctx) const {
  if (maskInteraction == MaskInteraction::None) return true;
  const SpriteMask* m = mask.get();
  if (!m || !m->isActiveAndEnabled()) return false;
  Vec2 world[4];
  m->corners(world);
  SDL_FPoint px[4];
  for (int i = 0; i < 4; ++i) px[i] = ctx.view().toPx(world[i]);
  return ctx.setClip(px);
}

// ---- the built-in drawables ----

namespace {
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// One non-zero component is enough to override the picture's own size, so a size of (2, 0) gives a
// height of zero.
Vec2 SpriteRenderer::drawSize() const {
  if (size.x != 0 || size.y != 0) return size;
  return sprite.size();
}

void SpriteRenderer::draw(DrawContext& ctx) {
  ClipScope clip(ctx);
  if (!clipToMask(ctx)) return;
  RenderDevice& d = ctx.device();
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  Vec2 sz = drawSize();
  Vec2 world{sz.x * scale.x, sz.y * scale.y};
  const Material& m = material;
  Color col = mul(color, m.color());
  // 0.002 is about half of one alpha step in 255, so what is skipped here could not be seen. The
  // distortion below stands outside this test and still runs for a transparent or missing sprite.
  if (sprite && col.a > 0.002f) {
    SDL_Texture* tex = nullptr;
    if (sprite.image()) tex = d.imageTexture(sprite.image());
    else tex = d.fileTexture(sprite.path(), ctx.px(world.x), ctx.px(world.y), this);
    if (tex) {
      DrawContext::setMods(tex, col);
      // Has to follow the texture getter, which resets the blend mode on each call because the
      // cached texture is shared.
      if (m.shader == Material::Shader::Additive) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
      ctx.quad(tex, tr.position().xy(), world, sprite.pivot, tr.rotation(), flipX, flipY);
    }
  }
  if (m.shader == Material::Shader::Distortion)
    ctx.distortion(tr.position().xy(), 0.5f * std::max(std::fabs(world.x), std::fabs(world.y)),
                   m.getFloat("_DistortionStrength"));
}

// Each tile is tileAspect times as long as the strip is thick. A 6 by 2 strip gives 3 tiles at
// aspect 1 and 2 tiles at aspect 1.5. The aspect's lower limit and the early return for a
// vanishing thickness keep the division away from zero.
int TiledSprite::tileCount() const {
  Vec3 scale = transform().lossyScale();
  Vec2 sz = drawSize();
  float w = std::fabs(sz.x * scale.x), h = std::fabs(sz.y * scale.y);
  float lo = std::min(w, h), hi = std::max(w, h);
  float aspect = tileAspect > 0.05f ? tileAspect : 0.05f;
  if (lo <= 1e-6f) return 1;
  return std::max(1, int(std::lround(hi / (lo * aspect))));
}

void TiledSprite::draw(DrawContext& ctx) {
  // Only picture files are tiled; an in-memory image or an empty sprite takes the plain path,
  // which does its own clipping.
  if (!sprite || sprite.image()) {
    SpriteRenderer::draw(ctx);
    return;
  }
  ClipScope clip(ctx);
  if (!clipToMask(ctx)) return;
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  Vec2 sz = drawSize();
  Vec2 world{sz.x * scale.x, sz.y * scale.y};
  Color col = mul(color, material.color());
  if (col.a <= 0.002f) return;
  float w = std::fabs(world.x), h = std::fabs(world.y);
  bool along = w >= h;  // tiles follow x
  int n = tileCount();
  // Tiles stretch or shrink so that n of them fill the strip exactly: 7 by 2 at aspect 1 rounds
  // 3.5 up to 4 tiles, each 1.75 long. All share one texture, rasterised at the size of a single
  // tile.
  Vec2 tile = along ? Vec2{w / n, h} : Vec2{w, h / n};
  SDL_Texture* tex = ctx.device().fileTexture(sprite.path(), ctx.px(tile.x), ctx.px(tile.y), this);
  if (!tex) return;
  DrawContext::setMods(tex, col);
  if (material.shader == Material::Shader::Additive) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
  // A pixel of overlap hides the seams that rounding leaves between neighbours.
  float seam = 1.0f / std::max(ctx.view().ppu, 1e-3f);
  // Only the drawn size grows, not the spacing. Tiles are placed by their centres, so the extra
  // pixel is split between both ends.
  Vec2 drawn = along ? Vec2{tile.x + seam, tile.y} : Vec2{tile.x, tile.y + seam};
  // The sizes above are absolute, so a negative scale is brought back here, for both the tile
  // positions and the tiles themselves.
  float sx = world.x < 0 ? -1.0f : 1.0f, sy = world.y < 0 ? -1.0f : 1.0f;
  float rad = tr.rotation() * 3.14159265358979f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad);
  Vec2 origin = tr.position().xy();
  Vec2 pivot = sprite.pivot;
  for (int i = 0; i < n; ++i) {
    // The tile's centre from the pivot, unturned and unmirrored.
    Vec2 local = along ? Vec2{-pivot.x * w + (float(i) + 0.5f) * tile.x, (0.5f - pivot.y) * h}
                       : Vec2{(0.5f - pivot.x) * w, -pivot.y * h + (float(i) + 0.5f) * tile.y};
    // Mirroring comes before turning because the scale acts along the object's own axes. With w =
    // 6, three tiles and a centred pivot, the local centres are -2, 0 and 2.
    local = {local.x * sx, local.y * sy};
    Vec2 at{origin.x + local.x * c - local.y * s, origin.y + local.x * s + local.y * c};
    ctx.quad(tex, at, {drawn.x * sx, drawn.y * sy}, {0.5f, 0.5f}, tr.rotation(), flipX, flipY);
  }
}

namespace {

// Light falls from the upper left, towards the viewer.
constexpr float kLightX = -0.45f, kLightY = 0.55f, kLightZ = 0.70f;

// Brightness of a surface whose normal is (nx, ny) in the view plane and nz towards the viewer.
float shade(float nx, float ny, float nz) {
  // A surface facing away from the light keeps 0.3. One facing the viewer gets 0.3 + 0.95 * 0.70 =
  // 0.965, and one facing the light goes over 1 and is capped.
  float d = nx * kLightX + ny * kLightY + nz * kLightZ;
  return std::min(1.0f, 0.3f + 0.95f * std::max(0.0f, d));
}

// The shine of a smooth surface: strongest where the normal halves the light and the view.
float shine(float nx, float ny, float nz) {
  // The view direction is (0, 0, 1), so adding it to the light gives the halfway direction,
  // normalised by len. Squaring four times raises the cosine to the 16th power, which keeps the
  // highlight tight; its peak is 0.45.
  constexpr float hx = kLightX, hy = kLightY, hz = kLightZ + 1;
  const float len = std::sqrt(hx * hx + hy * hy + hz * hz);
  float d = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / len);
  float d2 = d * d, d4 = d2 * d2, d8 = d4 * d4;
  return 0.45f * d8 * d8;
}

// Adds the shine over a mesh just drawn: the same triangles, untextured, added on top.
void drawShine(RenderDevice& d, std::vector<SDL_Vertex>& v, const std::vector<float>& shineOf,
               const std::vector<int>& idx) {
  SDL_Renderer* r = d.sdl();
  // Overwrites the mesh's colours, so the shaded pass must be drawn before this. shineOf needs one
  // value per vertex, in the same order.
  for (size_t i = 0; i < v.size(); ++i) v[i].color = {255, 255, 255, colorByte(shineOf[i])};
  // Untextured geometry takes its blend mode from the renderer, not from a texture, hence the
  // change here and the return to normal blending afterwards.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
  if (d.noteGeometry(nullptr, v.data(), int(v.size()), idx.data(), int(idx.size())))
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

SDL_Color vertexColor(Color c, float s) { return {colorByte(c.r * s), colorByte(c.g * s), colorByte(c.b * s), colorByte(c.a)}; }

}  // namespace

void Primitive::drawTexturedCylinder(DrawContext& ctx, const Sprite& sprite) {
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  // The cylinder is two units long at scale 1, as in Primitive::draw: a scale of (1, 3) is 1 wide
  // and 6 long, and gets 6 tiles.
  float diameter = std::fabs(scale.x), length = std::fabs(2 * scale.y);
  if (diameter * ctx.view().ppu < 0.5f || length * ctx.view().ppu < 0.5f) return;
  // Square tiles of the texture along the length: as many as fit, stretched to fill it.
  int tiles = std::max(1, int(std::lround(length / std::max(diameter, 1e-4f))));
  float tileLen = length / float(tiles);
  SDL_Texture* tex = ctx.device().fileTexture(sprite.path(), ctx.px(diameter), ctx.px(tileLen), this);
  if (!tex) return;
  Color col = material.color();
  float rad = tr.rotation() * 3.14159265358979f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad);
  Vec2 across{c, s}, along{-s, c};
  Vec2 centre = tr.position().xy();
  constexpr int kColumns = 10;
  std::vector<SDL_Vertex> v;
  std::vector<float> shineOf;
  std::vector<int> idx;
  v.reserve(size_t((kColumns + 1) * 2 * tiles));
  idx.reserve(size_t(6 * kColumns * tiles));
  const View& view = ctx.view();
  for (int t = 0; t < tiles; ++t) {
    // Each tile has its own two rows of vertices. Neighbours cannot share a row, because the
    // texture's vertical coordinate ends at 0 on one tile and starts again at 1 on the next.
    int base = int(v.size());
    for (int row = 0; row < 2; ++row) {
      float y = -0.5f * length + (float(t) + float(row)) * tileLen;
      for (int k = 0; k <= kColumns; ++k) {
        float u = float(k) / kColumns;
        float x = (u - 0.5f) * diameter;
        // Runs from -1 at one edge to 1 at the other; nz completes the unit normal, 1 on the
        // middle line and 0 at the edges. The max guards the root against rounding below zero.
        float nx = 2 * (u - 0.5f), nz = std::sqrt(std::max(0.0f, 1 - nx * nx));
        Vec2 n = across * nx;
        Vec2 p = centre + across * x + along * y;
        SDL_FPoint px = view.toPx(p);
        v.push_back({px, vertexColor(col, shade(n.x, n.y, nz)), {u, row == 0 ? 1.0f : 0.0f}});
        shineOf.push_back(shine(n.x, n.y, nz) * col.a);
      }
    }
    for (int k = 0; k < kColumns; ++k) {
      // a and b lie on the tile's first row, d and e on the second, 11 vertices further on. The
      // first quad is 0, 1, 12 and 0, 12, 11.
      int a = base + k, b = a + 1, d = base + (kColumns + 1) + k, e = d + 1;
      idx.insert(idx.end(), {a, b, e, a, e, d});
    }
  }
  // The material's colour is already in the vertex colours, so the texture's own modulation is
  // left neutral.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  if (ctx.device().noteGeometry(tex, v.data(), int(v.size()), idx.data(), int(idx.size())))
    SDL_RenderGeometry(ctx.sdl(), tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
  drawShine(ctx.device(), v, shineOf, idx);
}

void Primitive::drawTexturedSphere(DrawContext& ctx, const Sprite& sprite) {
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  float w = std::fabs(scale.x), h = std::fabs(scale.y);
  if (w * ctx.view().ppu < 0.5f || h * ctx.view().ppu < 0.5f) return;
  SDL_Texture* tex = ctx.device().fileTexture(sprite.path(), ctx.px(w), ctx.px(h), this);
  if (!tex) return;
  Color col = material.color();
  float rad = tr.rotation() * 3.14159265358979f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad);
  Vec2 centre = tr.position().xy();
  constexpr int kRings = 4, kSegments = 20;
  const View& view = ctx.view();
  std::vector<SDL_Vertex> v;
  std::vector<float> shineOf;
  std::vector<int> idx;
  v.reserve(size_t(1 + kRings * kSegments));
  auto vertex = [&](float r, float phi) {
    float lx = r * std::cos(phi), ly = r * std::sin(phi);  // on the unit disc
    Vec2 local{lx * 0.5f * w, ly * 0.5f * h};
    Vec2 p{centre.x + local.x * c - local.y * s, centre.y + local.x * s + local.y * c};
    // The normal is the unit disc point turned with the object. Width and height are left out, so
    // a stretched sphere is still lit like a round one.
    Vec2 n{lx * c - ly * s, lx * s + ly * c};
    float nz = std::sqrt(std::max(0.0f, 1 - r * r));
    v.push_back({view.toPx(p), vertexColor(col, shade(n.x, n.y, nz)), {0.5f + 0.5f * lx, 0.5f - 0.5f * ly}});
    shineOf.push_back(shine(n.x, n.y, nz) * col.a);
  };
  vertex(0, 0);
  // The radii follow a sine, 0.38, 0.71, 0.92 and 1, which are equal angles on the sphere. Rings
  // therefore crowd towards the rim, where the normal turns away fastest.
  for (int i = 1; i <= kRings; ++i)
    for (int k = 0; k < kSegments; ++k) vertex(std::sin(float(i) / kRings * 1.5707963f), 6.2831853f * float(k) / kSegments);
  // Vertex 0 is the centre and ring i starts at 1 + (i - 1) * kSegments. The modulo closes the
  // fan: the last triangle joins vertices 20 and 1.
  for (int k = 0; k < kSegments; ++k) idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % kSegments});
  for (int i = 1; i < kRings; ++i) {
    int in = 1 + (i - 1) * kSegments, out = 1 + i * kSegments;
    for (int k = 0; k < kSegments; ++k) {
      int k1 = (k + 1) % kSegments;
      idx.insert(idx.end(), {in + k, out + k, out + k1, in + k, out + k1, in + k1});
    }
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  if (ctx.device().noteGeometry(tex, v.data(), int(v.size()), idx.data(), int(idx.size())))
    SDL_RenderGeometry(ctx.sdl(), tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
  drawShine(ctx.device(), v, shineOf, idx);
}


void Primitive::draw(DrawContext& ctx) {
  ClipScope clip(ctx);
  if (!clipToMask(ctx)) return;
  // A quad never takes the mesh path; it is filled with the material's colour through the White
  // texture below.
  if (shape != Shape::Quad && material.color().a > 0.002f) {
    auto it = material.textures().find("_MainTex");
    if (it != material.textures().end() && it->second && !it->second.image()) {
      if (shape == Shape::Cylinder) drawTexturedCylinder(ctx, it->second);
      else drawTexturedSphere(ctx, it->second);
      return;
    }
  }
  const Transform& tr = transform();
  Vec3 scale = tr.lossyScale();
  using P = RenderDevice::Procedural;
  P kind = shape == Shape::Sphere ? P::Sphere : shape == Shape::Cylinder ? P::Cylinder : P::White;
  float h = shape == Shape::Cylinder ? 2.0f : 1.0f;
  Vec2 world{scale.x, h * scale.y};
  Color col = material.color();
  if (col.a > 0.002f) {
    SDL_Texture* tex = ctx.device().procedural(kind, ctx.px(world.x), ctx.px(world.y), this);
    if (!tex) return;
    DrawContext::setMods(tex, col);
    ctx.quad(tex, tr.position().xy(), world, {0.5f, 0.5f}, tr.rotation(), false, false);
  }
  if (material.shader == Material::Shader::Distortion)
    ctx.distortion(tr.position().xy(), 0.5f * std::max(std::fabs(world.x), std::fabs(world.y)),
                   material.getFloat("_DistortionStrength"));
}

void PointLight::draw(DrawContext& ctx) {
  if (range <= 0 || intensity <= 0) return;
  // Strength saturates gently: a strong light glows, but never washes out what it lights.
  float strength = 0.6f * (1.0f - std::exp(-intensity / 4.0f));
  // The range is a radius, so the glow is twice as wide. Colour and strength go in with the tint,
  // and the texture comes back ready to add: modulating it again would apply them twice.
  SDL_Texture* tex = ctx.device().glow(ctx.px(range * 2), ctx.px(range * 2), {color.r, color.g, color.b, strength * color.a}, this);
  if (!tex) return;
  ctx.quad(tex, transform().position().xy(), {range * 2, range * 2}, {0.5f, 0.5f}, 0, false, false);
}

GameObject* Primitive::create(Scene& scene, Shape shape, Transform* parent) {
  GameObject* go = scene.createObject(enumName(shape), parent);
  go->addComponent<Primitive>()->shape = shape;
  return go;
}

}  // namespace fw
