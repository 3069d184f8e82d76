// Drawing the shown canvases through the same renderer as the world.
#include <algorithm>
#include <cmath>

#include "platform/render/render_device.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace fw::ui {

namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void setMods(SDL_Texture* t, Color c) { setModulation(t, c); }

struct Frame {
  const ElementPlacement& p;
  float H;
  // Local element units (relative to the pivot) to SDL pixels (y down).
  SDL_FPoint toSdl(Vec2 local) const {
    Vec2 s = Vec2{local.x * p.scale.x, local.y * p.scale.y}.rotated(p.rotation);
    return {p.pivotScreen.x + s.x, H - (p.pivotScreen.y + s.y)};
  }
};

// Within a pixel of the picture's own size, a rectangle is drawn 1:1 on whole pixels: the
// software renderer truncates sizes, and a blit one pixel off is a scaled blit, several times
// slower than a plain one (and resampled).
void snapToTexel(SDL_Texture* tex, const SDL_Rect* src, SDL_FRect& dst) {
  int tw = 0, th = 0;
  if (src) {
    tw = src->w;
    th = src->h;
  } else {
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  }
  if (std::fabs(float(tw) - dst.w) >= 1 || std::fabs(float(th) - dst.h) >= 1) return;
  // Centred on where it was, so a picture a pixel narrower does not lean to one side.
  dst.x = std::round(dst.x + (dst.w - float(tw)) * 0.5f);
  dst.y = std::round(dst.y + (dst.h - float(th)) * 0.5f);
  dst.w = float(tw);
  dst.h = float(th);
}

// Draws `tex` (or its src part) into the local rectangle r of the element.
void drawRect(RenderDevice& d, const Frame& f, SDL_Texture* tex, Rect r, const SDL_Rect* src) {
  SDL_Renderer* ren = d.sdl();
  const ElementPlacement& p = f.p;
  float sx = std::fabs(p.scale.x), sy = std::fabs(p.scale.y);
  float w = r.w * sx, h = r.h * sy;
  if (w < 0.25f || h < 0.25f) return;
  int flip = (p.scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (p.scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
  // With a flip the rectangle mirrors about the pivot.
  float lx = p.scale.x < 0 ? -(r.x + r.w) : r.x;
  float ly = p.scale.y < 0 ? -(r.y + r.h) : r.y;
  SDL_FRect dst{p.pivotScreen.x + lx * sx, f.H - p.pivotScreen.y - (ly * sy + h), w, h};
  if (dst.x > 1e5f || dst.y > 1e5f || dst.x + w < -1e5f) return;
  if (p.rotation == 0) snapToTexel(tex, src, dst);
  SDL_FPoint centre{p.pivotScreen.x - dst.x, f.H - p.pivotScreen.y - dst.y};
  int targetW = 0, targetH = 0;
  SDL_GetRendererOutputSize(ren, &targetW, &targetH);
  if (!d.noteCopy(tex, src, dst, -p.rotation, centre, flip)) return;
  if (!src && p.rotation == 0 && flip == 0 && d.copySplit(tex, dst)) return;
  copyCropped(ren, targetW, targetH, tex, src, dst, -p.rotation, centre, SDL_RendererFlip(flip));
}

void drawRadial(RenderDevice& d, const Frame& f, SDL_Texture* tex, Rect r, float amount, Color c) {
  const int segments = 48;
  int n = std::max(1, int(std::ceil(segments * amount)));
  Vec2 centre = r.center();
  float radius = std::hypot(r.w, r.h);  // clipped to the rectangle below
  std::vector<SDL_Vertex> verts;
  SDL_Color col{colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
  auto vert = [&](Vec2 local) {
    Vec2 cl{std::clamp(local.x, r.x, r.x + r.w), std::clamp(local.y, r.y, r.y + r.h)};
    SDL_Vertex v;
    v.position = f.toSdl(cl);
    v.color = col;
    v.tex_coord = {(cl.x - r.x) / r.w, 1 - (cl.y - r.y) / r.h};
    return v;
  };
  for (int i = 0; i < n; ++i) {
    // Clockwise from the top.
    float a0 = 90 - 360 * amount * i / n, a1 = 90 - 360 * amount * (i + 1) / n;
    Vec2 p0 = centre + Vec2{std::cos(a0 * kDeg2Rad), std::sin(a0 * kDeg2Rad)} * radius;
    Vec2 p1 = centre + Vec2{std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad)} * radius;
    // Sub-divide so clamping to the rectangle keeps the wedge shape close enough.
    verts.push_back(vert(centre));
    verts.push_back(vert(p0));
    verts.push_back(vert(p1));
  }
  if (d.noteGeometry(tex, verts.data(), int(verts.size()), nullptr, 0))
    SDL_RenderGeometry(d.sdl(), tex, verts.data(), int(verts.size()), nullptr, 0);
}

void drawImage(RenderDevice& d, const Frame& f, const Image& img, Color tint) {
  Color c = mul(mul(img.color, img.material.color()), tint);
  if (c.a <= 0.002f) return;
  const ElementPlacement& p = f.p;
  Rect r = p.rect;
  const Sprite& sp = img.activeSprite();
  SDL_Texture* tex = nullptr;
  if (sp) {
    if (img.preserveAspect) {
      Vec2 ns = sp.pixelSize();
      if (ns.x > 0 && ns.y > 0 && r.w > 0 && r.h > 0) {
        float k = std::min(r.w / ns.x, r.h / ns.y);
        float w = ns.x * k, h = ns.y * k;
        r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
      }
    }
    if (sp.image()) tex = d.imageTexture(sp.image());
    else
      tex = d.fileTexture(sp.path(), int(std::lround(r.w * std::fabs(p.scale.x))),
                          int(std::lround(r.h * std::fabs(p.scale.y))), &img);
  } else if (p.rotation == 0 && img.fillMethod != Image::FillMethod::Radial) {
    // A plain rectangle: filled directly.
    float amount = img.fillMethod == Image::FillMethod::None ? 1 : std::clamp(img.fillAmount, 0.0f, 1.0f);
    Rect fr = r;
    if (img.fillMethod == Image::FillMethod::Horizontal) fr.w *= amount;
    if (img.fillMethod == Image::FillMethod::Vertical) fr.h *= amount;
    SDL_FPoint a = f.toSdl({fr.x, fr.y}), b = f.toSdl({fr.x + fr.w, fr.y + fr.h});
    SDL_FRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    if (amount <= 0 || rect.w < 0.25f || rect.h < 0.25f) return;
    d.fillRect(rect, c);
    return;
  } else {
    tex = d.procedural(RenderDevice::Procedural::White);
  }
  if (!tex) return;
  float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
  const bool whole = img.fillMethod == Image::FillMethod::None || amount >= 1;
  // A picture of one colour (a flat dim) is the same as a rectangle filled with it.
  Color flat;
  if (sp && !sp.image() && p.rotation == 0 && whole && d.uniformColor(tex, flat)) {
    SDL_FPoint a = f.toSdl({r.x, r.y}), b = f.toSdl({r.x + r.w, r.y + r.h});
    // On the whole pixels a picture of this size would cover.
    float x0 = std::round(std::min(a.x, b.x)), y0 = std::round(std::min(a.y, b.y));
    float x1 = std::round(std::max(a.x, b.x)), y1 = std::round(std::max(a.y, b.y));
    d.fillRect({x0, y0, std::max(1.0f, x1 - x0), std::max(1.0f, y1 - y0)}, mul(flat, c));
    return;
  }
  // A vertical gradient drawn 1:1: copied in bands of rows (the device says when it applies).
  if (sp && !sp.image() && p.rotation == 0 && p.scale.x > 0 && p.scale.y > 0 && whole) {
    SDL_FPoint a = f.toSdl({r.x, r.y}), b = f.toSdl({r.x + r.w, r.y + r.h});
    SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    snapToTexel(tex, nullptr, dst);
    if (d.drawRowBands(tex, dst, c)) return;
  }
  setMods(tex, c);
  if (whole) {
    drawRect(d, f, tex, r, nullptr);
    return;
  }
  if (amount <= 0) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (img.fillMethod == Image::FillMethod::Horizontal) {
    SDL_Rect src{0, 0, std::max(1, int(std::lround(tw * amount))), th};
    drawRect(d, f, tex, {r.x, r.y, r.w * amount, r.h}, &src);
  } else if (img.fillMethod == Image::FillMethod::Vertical) {
    int sh = std::max(1, int(std::lround(th * amount)));
    SDL_Rect src{0, th - sh, tw, sh};
    drawRect(d, f, tex, {r.x, r.y, r.w, r.h * amount}, &src);
  } else {
    setMods(tex, Color::white());
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // the vertices carry the alpha
    drawRadial(d, f, tex, r, amount, c);
  }
}

void drawText(RenderDevice& d, const Frame& f, const Text& t) {
  Color c = mul(t.color, t.material.color());
  if (t.text.empty() || c.a <= 0.002f) return;
  const ElementPlacement& p = f.p;
  float sy = std::fabs(p.scale.y), sx = std::fabs(p.scale.x);
  int px = int(std::lround(t.fontSize * sy));
  if (px < 1) return;
  int col = int(t.alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = int(t.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  int wrapPx = t.wrap && p.rect.w > 0 ? std::max(1, int(std::floor(p.rect.w * sx))) : 0;
  RenderDevice::TextTexture tt = d.text(t.text, px, t.bold, wrapPx, col, c);
  if (!tt.tex) return;
  setMods(tt.tex, tt.tinted ? Color::white() : c);
  // Size of the text in local units; x scale may differ from y scale.
  float w = tt.w / (sx > 0 ? sx : 1), h = tt.h / (sy > 0 ? sy : 1);
  if (sx > 0 && sy > 0) w = tt.w / sx;
  const Rect& r = p.rect;
  float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
  float y = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) * 0.5f : r.y;
  drawRect(d, f, tt.tex, {x, y, w, h}, nullptr);
}

bool within(const GameObject* go, const GameObject* top) {
  for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == top) return true;
  return false;
}

// The focus ring: a bright frame just outside the element, breathing slowly, with a soft halo.
void drawFocusRing(RenderDevice& d, const ElementPlacement& p, float canvasScale) {
  if (d.collecting()) return;  // a pass that only queues pictures draws nothing
  Rect b = p.screenBounds();
  float H = float(d.height());
  float t = float(Time::frameCount() % 90) / 90.0f;
  float pulse = 0.85f + 0.15f * std::cos(t * 2 * 3.14159265f);
  SDL_SetRenderDrawBlendMode(d.sdl(), SDL_BLENDMODE_BLEND);
  auto frame = [&](float gap, float thick, Uint8 alpha) {
    float x0 = b.x - gap - thick, y0 = H - (b.y + b.h) - gap - thick;
    float w = b.w + 2 * (gap + thick), h = b.h + 2 * (gap + thick);
    SDL_FRect bars[4] = {{x0, y0, w, thick}, {x0, y0 + h - thick, w, thick},
                         {x0, y0 + thick, thick, h - 2 * thick}, {x0 + w - thick, y0 + thick, thick, h - 2 * thick}};
    d.note(bars, sizeof bars);
    d.note(&alpha, 1);
    if (d.probing()) return;
    SDL_SetRenderDrawColor(d.sdl(), 255, 224, 102, alpha);
    SDL_RenderFillRectsF(d.sdl(), bars, 4);
  };
  float k = std::max(0.5f, canvasScale);
  frame(6 * k, 4 * k, Uint8(255 * pulse));
  frame(10 * k, 4 * k, Uint8(70 * pulse));
}

}  // namespace

}  // namespace fw::ui

namespace fw {

void ui::drawCanvases(RenderDevice& d, const Scene& scene) {
  float H = float(d.height());
  auto els = shownElements(const_cast<Scene&>(scene), d.width(), d.height(), d.collectingHidden());
  KeyNavigation* nav = UISystem::activeNavigation(const_cast<Scene&>(scene));
  const GameObject* ring = nav && nav->ringShown() ? nav->focused.get() : nullptr;
  const float canvasScale = nav && ring ? placementOf(nav->gameObject(), d.width(), d.height()).scale.y : 1;
  for (size_t i = 0; i < els.size(); ++i) {
    auto& [go, p] = els[i];
    // Over the focused element and everything in it, under whatever comes after.
    if (ring && go != ring && within(go, ring) == false && i > 0 && within(els[i - 1].first, ring)) {
      for (auto& [g, pl] : els)
        if (g == ring) drawFocusRing(d, pl, canvasScale);
      ring = nullptr;
    }
    if (!p.valid) continue;
    Frame f{p, H};
    Color tint = Color::white();
    if (auto* b = go->getComponent<Button>(); b && b->enabled()) tint = b->tint();
    for (auto& c : go->components()) {
      if (!c->isAlive() || !c->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(c.get())) drawImage(d, f, *img, tint);
      else if (auto* txt = dynamic_cast<Text*>(c.get())) drawText(d, f, *txt);
    }
  }
  if (ring)
    for (auto& [g, pl] : els)
      if (g == ring) drawFocusRing(d, pl, canvasScale);
}

}  // namespace fw
