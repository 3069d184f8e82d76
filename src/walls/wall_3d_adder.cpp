/*
 * Builds a raised border around a wall once, at wake-up, from primitive shapes. The wall's
 * material, size, rotation and centre are read first, because the later steps shrink the wall and
 * all shapes and colliders are laid out from the original measures. Colliders go either on the
 * rim's shapes or on one separate holder object, depending on colliderMode. The component destroys
 * itself at the end, so changing its fields later has no effect.
 */
#include "walls/wall_3d_adder.h"

#include <cmath>
#include <string>

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace fallwise {

FW_REGISTER(Wall3DAdder, fw::Component) {
  t.field("borderSize", &Wall3DAdder::borderSize);
  t.field("colliderMode", &Wall3DAdder::colliderMode);
}

// Runs clockwise from the left end of the top edge. For W = 10, H = 6, L = 1 the top right corner
// (5, 3) is replaced by (4, 3), (4.8, 2.8) and (5, 2).
std::vector<fw::Vec2> Wall3DAdder::polygonPoints(float W, float H, float L) {
  float a = W / 2, b = H / 2;
  return {{-(a - L), b},
          {a - L, b},
          {a - 0.2f * L, b - 0.2f * L},
          {a, b - L},
          {a, -(b - L)},
          {a - 0.2f * L, -(b - 0.2f * L)},
          {a - L, -b},
          {-(a - L), -b},
          {-(a - 0.2f * L), -(b - 0.2f * L)},
          {-a, -(b - L)},
          {-a, b - L},
          {-(a - 0.2f * L), b - 0.2f * L}};
}

void Wall3DAdder::awake() {
  fw::GameObject& wall = gameObject();
  fw::Transform& wt = transform();
  fw::Scene& s = scene();

  // The wall's own look: its material, with its art as the texture.
  fw::Material m;
  fw::Vec2 unit{1, 1};
  if (auto* r = getComponent<fw::Renderer>()) {
    m = r->material;
    if (auto* sr = dynamic_cast<fw::SpriteRenderer*>(r)) {
      unit = sr->drawSize();
      if (sr->sprite && !sr->sprite.image()) m.setTexture("_MainTex", sr->sprite);
      fw::Color c = m.color(), k = sr->color;
      // The sprite's tint is multiplied into the material's colour, since the primitives have no
      // sprite colour of their own: 0.5 times 0.8 gives 0.4.
      m.setColor({c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a});
    }
  }
  fw::Vec3 ws = wt.lossyScale();
  // Absolute values, so a wall mirrored by a negative scale still has a positive size.
  const float W = std::fabs(ws.x * unit.x), H = std::fabs(ws.y * unit.y);
  const float R = wt.rotation();
  const fw::Vec3 P = wt.position();
  const float a = W / 2, b = H / 2, c = borderSize / 2;
  // Turns an offset from the wall's own frame into a world position, keeping the wall's depth.
  auto at = [&](fw::Vec2 off) {
    fw::Vec2 r = off.rotated(R);
    return fw::Vec3(P.x + r.x, P.y + r.y, P.z);
  };
  struct Edge {
    fw::Vec2 offset;
    // `half` is half the edge's length between corner centres. With W = 10, H = 6 and borderSize 1
    // the right edge sits at (4.5, 0) with half 2.5, and the top edge at (0, 2.5), turned by 90,
    // with half 4.5.
    float turn, half;
  } edges[4] = {{{a - c, 0}, 0, b - c}, {{c - a, 0}, 0, b - c}, {{0, b - c}, 90, a - c}, {{0, c - b}, 90, a - c}};
  fw::Vec2 corners[4] = {{a - c, b - c}, {a - c, c - b}, {c - a, b - c}, {c - a, c - b}};

  auto shape = [&](fw::Primitive::Shape kind, fw::Vec3 pos, float rot, fw::Vec3 scale) {
    fw::GameObject* go = fw::Primitive::create(s, kind);
    go->setTag(wall.tag());
    go->transform().setPosition(pos);
    go->transform().setRotation(rot);
    go->transform().setLocalScale(scale);
    go->getComponent<fw::Primitive>()->material = m;
    return go;
  };
  const bool multi = colliderMode == ColliderMode::MultyCollider;
  for (int i = 0; i < 4; ++i) {
    fw::GameObject* cyl = shape(fw::Primitive::Shape::Cylinder, at(edges[i].offset), edges[i].turn + R,
                                {borderSize, edges[i].half, 1});
    fw::GameObject* sph = shape(fw::Primitive::Shape::Sphere, at(corners[i]), R, {borderSize, borderSize, 1});
    if (multi) {
      fw::GameObject* box = s.createObject("Collider", &cyl->transform());
      box->setTag(wall.tag());
      box->transform().setLocalPosition({0, 0, 0});
      box->transform().setLocalRotation(0);
      box->transform().setLocalScale({1, 1, 1});
      // Sized 1 x 2 before the cylinder's scale applies: with borderSize 1 and half 2.5 it becomes
      // 1 x 5 in the world.
      box->addComponent<fw::BoxCollider>()->setSize({1, 2});
      fw::GameObject* ring = s.createObject("Collider", &sph->transform());
      ring->setTag(wall.tag());
      ring->transform().setLocalPosition({0, 0, 0});
      ring->transform().setLocalRotation(0);
      // World scale 1, so the radius is in world units.
      ring->transform().setLocalScale({borderSize != 0 ? 1 / borderSize : 1, borderSize != 0 ? 1 / borderSize : 1, 1});
      ring->addComponent<fw::CircleCollider>()->setRadius(borderSize * 0.5f);
    }
  }

  fw::Vec3 ls = wt.localScale();
  // Taking off one borderSize moves each side in by half of it, onto the rim's centre lines: a 10
  // x 6 face becomes 9 x 5.
  wt.setLocalScale({ls.x - borderSize, ls.y - borderSize, ls.z});

  if (auto* box = getComponent<fw::BoxCollider>()) fw::destroy(box);
  if (!multi) {
    // A separate object, so the collider keeps the full W x H and is not reduced by the wall's new
    // scale.
    fw::GameObject* holder = s.createObject(wall.name() + "Collider");
    holder->setTag(wall.tag());
    holder->transform().setPosition(P);
    holder->transform().setRotation(R);
    if (colliderMode == ColliderMode::BigRect) holder->addComponent<fw::BoxCollider>()->setSize({W, H});
    else holder->addComponent<fw::PolygonCollider>()->setPoints(polygonPoints(W, H, borderSize));
  }
  fw::destroy(this);
}

}  // namespace fallwise
