/*
 * Turns camera settings into loaded fields, a drawing order, point conversions and pictures.
 * allCameras() filters and sorts the scene's cameras, and main() picks from that same list, so
 * both agree on which cameras count. The two conversions share one scale, pixels per world unit,
 * and undo each other. renderToImage() hands the camera to drawCamera() on a temporary device and
 * reads the result back.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cstdint>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "platform/scene/scene.h"

namespace fw {

FW_REGISTER(Camera, Component) {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("clearBackground", &Camera::clearBackground);
  t.field("depth", &Camera::depth);
  t.field("cullingMask", &Camera::cullingMask);
}

void FieldTraits<LayerMask>::read(Node j, LayerMask& v, LoadContext& c) {
  if (j.isInteger()) {
    v.bits = uint32_t(detail::readInteger(j, c, 0, UINT32_MAX));
    return;
  }
  if (!j.isList()) detail::expected(c, "a list of layer names or a bit mask", j);
  // The default mask has every bit set, so it is emptied before the names are added; an empty list
  // gives a mask that contains no layer.
  v.bits = 0;
  for (Node e : j.items()) {
    if (!e.isText()) detail::expected(c, "a layer name", e);
    int layer = Layers::byName(e.asText());
    if (layer < 0) c.fail("too many layers");
    v.bits |= 1u << layer;
  }
}

Value FieldTraits<LayerMask>::write(const LayerMask& v, SaveContext&) {
  if (v.bits == 0xffffffffu) return "Everything";
  Value a = Value::list();
  for (int i = 0; i < 32; ++i)
    if (v.contains(i)) a.push(Layers::name(i));
  return a;
}

Camera* Camera::main() {
  Scene* s = Scene::current();
  return s ? main(*s) : nullptr;
}

// The list is sorted by depth, so among several tagged cameras the lowest depth wins.
Camera* Camera::main(const Scene& scene) {
  auto cams = allCameras(scene);
  for (Camera* c : cams)
    if (c->gameObject().compareTag("MainCamera")) return c;
  return cams.empty() ? nullptr : cams.front();
}

std::vector<Camera*> Camera::allCameras(const Scene& scene) {
  std::vector<Camera*> out;
  for (Camera* c : scene.findObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  // Stable, so cameras of equal depth keep the order in which the scene found them.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

int Camera::pixelWidth() const { return std::max(1, Screen::width()); }
int Camera::pixelHeight() const { return std::max(1, Screen::height()); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

// With size 5 on a 1920x1080 screen, ppu is 1080 / 10 = 108; a point 2 right of and 1 above the
// camera lands at (960 + 216, 540 + 108) = (1176, 648).
Vec2 Camera::worldToScreenPoint(Vec2 world) const {
  Vec2 c = transform().position().xy();
  float ppu = pixelHeight() / (2 * orthographicSize);
  return {(world.x - c.x) * ppu + pixelWidth() * 0.5f, (world.y - c.y) * ppu + pixelHeight() * 0.5f};
}

Vec2 Camera::screenToWorldPoint(Vec2 screen) const {
  Vec2 c = transform().position().xy();
  float ppu = pixelHeight() / (2 * orthographicSize);
  return {(screen.x - pixelWidth() * 0.5f) / ppu + c.x, (screen.y - pixelHeight() * 0.5f) / ppu + c.y};
}

Image Camera::renderToImage(int width, int height) const {
  if (width <= 0) width = pixelWidth();
  if (height <= 0) height = pixelHeight();
  // A device of its own, gone with its textures when done: one picture needs no cache.
  std::unique_ptr<RenderDevice> device = RenderDevice::offscreen(width, height);
  // Without a working device the caller still gets a picture of the requested size, opaque black.
  if (!device || !device->sdl()) return Image(width, height, {0, 0, 0, 255});
  device->drawStandIns(false);
  drawCamera(*device, scene(), *this);
  device->endFrame();
  return device->readPixels();
}

}  // namespace fw
