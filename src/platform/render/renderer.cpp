#include "platform/render/renderer.h"

#include "platform/scene/type_info.h"

namespace fw {

FW_REGISTER(Renderer, Component) {
  t.field("material", &Renderer::material);
  t.field("sortingOrder", &Renderer::sortingOrder);
}

FW_REGISTER(SpriteRenderer, Renderer) {
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("color", &SpriteRenderer::color);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
  t.field("size", &SpriteRenderer::size);
}

FW_REGISTER(PointLight, Component) {
  t.field("color", &PointLight::color);
  t.field("intensity", &PointLight::intensity);
  t.field("range", &PointLight::range);
}

FW_REGISTER(Primitive, Renderer) { t.field("shape", &Primitive::shape); }

Vec2 SpriteRenderer::drawSize() const {
  if (size.x != 0 || size.y != 0) return size;
  return sprite.size();
}

GameObject* Primitive::create(Scene& scene, Shape shape, Transform* parent) {
  GameObject* go = scene.createObject(enumName(shape), parent);
  go->addComponent<Primitive>()->shape = shape;
  return go;
}

}  // namespace fw
