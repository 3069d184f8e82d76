/*
 * Builds a wall of 4 by 2 units with a border of 1 and checks the rim that Wall3DAdder makes of
 * it: cylinders along the edges, spheres at the corners and a shrunken face. The rim's pieces are
 * found by name among the scene's root objects. The collision shape is checked twice, by probing
 * points in the physics world and by reading the colliders, for each of three layouts. The last
 * test turns the wall and expects the rim to turn with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "test_support.h"
#include "walls/wall_3d_adder.h"

using namespace fallwise;

namespace {

class Wall3DAdderTest : public fwtest::EngineTest {
 protected:
  // The 1 by 1 collider and sprite get their 4 by 2 size from the object's scale. Each call
  // replaces the engine's scene, so objects must be looked up again afterwards.
  fw::Scene& load(const std::string& mode, float rotation = 0) {
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(
        R"({"version": 1, "objects": [{"name": "W", "tag": "Wall", "position": [0, 0], "rotation": )" +
            std::to_string(rotation) + R"(, "scale": [4, 2],
            "components": [{"type": "BoxCollider", "size": [1, 1]},
                           {"type": "SpriteRenderer", "sprite": "sprites/walls/wall.svg", "size": [1, 1]},
                           {"type": "Wall3DAdder", "borderSize": 1, "colliderMode": ")" + mode + R"("}]}]})",
        "test", "Rim"));
    return *fw::Engine::instance().scene();
  }
  // Keeps the order of roots(), and the tests rely on it: index 0 is the right edge and index 2
  // the top one.
  static std::vector<fw::GameObject*> shapes(fw::Scene& s, const char* name) {
    std::vector<fw::GameObject*> out;
    for (fw::Transform* r : s.roots())
      if (r->gameObject().isAlive() && r->gameObject().name() == name) out.push_back(&r->gameObject());
    return out;
  }
  // The wall "W" itself is left out, so that only the shapes built for it count. The radius of
  // 0.005 makes this nearly a point test, finer than the 0.02 to 0.05 margins of the probes.
  static bool solidAt(fw::Scene& s, fw::Vec2 p) {
    for (fw::Collider* c : s.service<fw::PhysicsWorld>().overlapCircle(p, 0.005f))
      if (c->gameObject().name() != "W") return true;
    return false;
  }
};

void expectNear(fw::Vec3 a, fw::Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(Wall3DAdderTest, TheRimLiesAlongTheOutlineAndTheFaceShrinks) {
  fw::Scene& s = load("BigRect");
  auto cyl = shapes(s, "Cylinder"), sph = shapes(s, "Sphere");
  ASSERT_EQ(cyl.size(), 4u);
  ASSERT_EQ(sph.size(), 4u);
  // Centre lines lie half a border inside the outline: x = 2 - 0.5 = 1.5 and y = 1 - 0.5 = 0.5. A
  // cylinder is 2 units long at scale 1, so 0.5 gives the side length 2 - 1 = 1, and 1.5 gives the
  // top length 4 - 1 = 3. The horizontal pieces are upright ones turned by 90 degrees.
  struct Want {
    fw::Vec3 pos;
    float rot;
    fw::Vec3 scale;
  } edges[] = {{{1.5f, 0, 0}, 0, {1, 0.5f, 1}}, {{-1.5f, 0, 0}, 0, {1, 0.5f, 1}},
               {{0, 0.5f, 0}, 90, {1, 1.5f, 1}}, {{0, -0.5f, 0}, 90, {1, 1.5f, 1}}};
  fw::Vec3 corners[] = {{1.5f, 0.5f, 0}, {1.5f, -0.5f, 0}, {-1.5f, 0.5f, 0}, {-1.5f, -0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    expectNear(cyl[size_t(i)]->transform().position(), edges[i].pos, "edge " + std::to_string(i));
    EXPECT_NEAR(cyl[size_t(i)]->transform().rotation(), edges[i].rot, 1e-4f);
    expectNear(cyl[size_t(i)]->transform().localScale(), edges[i].scale, "edge scale " + std::to_string(i));
    expectNear(sph[size_t(i)]->transform().position(), corners[i], "corner " + std::to_string(i));
    expectNear(sph[size_t(i)]->transform().localScale(), {1, 1, 1}, "corner scale");
    // The wall's own art, lit and shaded.
    auto* prim = cyl[size_t(i)]->getComponent<fw::Primitive>();
    EXPECT_EQ(prim->material.getTexture("_MainTex").path(), "sprites/walls/wall.svg");
  }
  fw::GameObject* w = s.find("W");
  // One border less in each direction: 4 - 1 = 3 and 2 - 1 = 1.
  expectNear(w->transform().localScale(), {3, 1, 1}, "face");
  EXPECT_EQ(w->getComponent<fw::BoxCollider>(), nullptr);
  EXPECT_EQ(w->getComponent<Wall3DAdder>(), nullptr) << "removes itself";
}

TEST_F(Wall3DAdderTest, ThreeColliderLayouts) {
  // Where the layouts differ is the corner. The rounding is a circle of radius 0.5 around (1.5,
  // 0.5): (1.85, 0.75) is 0.43 away and inside, (1.97, 0.97) is 0.66 away and outside.
  struct Probe {
    fw::Vec2 at;
    bool rect, polygon, multi;
  } probes[] = {
      {{1.9f, 0}, true, true, true},            // on the right edge
      {{0, -0.95f}, true, true, true},          // on the bottom edge
      {{1.97f, 0.97f}, true, false, false},     // the very corner: cut, and rounded
      {{1.85f, 0.75f}, true, false, true},      // inside the rounded corner, outside the cut
      {{1.0f, 0.98f}, true, true, true},
      {{2.05f, 0}, false, false, false},        // outside
  };
  for (const char* mode : {"BigRect", "BigPolygon", "MultyCollider"}) {
    SCOPED_TRACE(mode);
    fw::Scene& s = load(mode);
    frames(1);  // shapes are built before the first step
    std::string m = mode;
    for (const Probe& p : probes) {
      bool want = m == "BigRect" ? p.rect : m == "BigPolygon" ? p.polygon : p.multi;
      EXPECT_EQ(solidAt(s, p.at), want) << p.at.x << ", " << p.at.y;
    }
    auto cyl = shapes(s, "Cylinder"), sph = shapes(s, "Sphere");
    if (m == "MultyCollider") {
      for (auto* c : cyl) {
        auto* box = c->transform().child(0)->gameObject().getComponent<fw::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The size is local; the edge's scale turns it into 1 by 1 at the sides and 1 by 3 at the
        // top and bottom.
        EXPECT_EQ(box->size, fw::Vec2(1, 2)) << "the cylinder's own outline";
      }
      for (auto* c : sph) {
        fw::GameObject& ring = c->transform().child(0)->gameObject();
        // With a world scale of 1 the radius stays 0.5, so the corner circle reaches exactly to
        // the outline: 1.5 + 0.5 = 2.
        EXPECT_NEAR(ring.transform().lossyScale().x, 1, 1e-5f);
        EXPECT_FLOAT_EQ(ring.getComponent<fw::CircleCollider>()->radius, 0.5f);
      }
      EXPECT_EQ(s.find("WCollider"), nullptr);
    } else {
      for (auto* c : cyl) EXPECT_EQ(c->transform().childCount(), 0);
      fw::GameObject* holder = s.find("WCollider");
      ASSERT_NE(holder, nullptr);
      if (m == "BigRect") {
        EXPECT_EQ(holder->getComponent<fw::BoxCollider>()->size, fw::Vec2(4, 2));
      } else {
        // Three points per corner: one border in along the top, the corner pulled in by 0.2 both
        // ways, one border down the side. The wall is just two borders high, so the side points of
        // the upper and lower corners meet at y = 0 and (2, 0) and (-2, 0) appear twice.
        std::vector<fw::Vec2> want = {{-1, 1},   {1, 1},       {1.8f, 0.8f}, {2, 0},  {2, 0},  {1.8f, -0.8f},
                                      {1, -1},   {-1, -1},     {-1.8f, -0.8f}, {-2, 0}, {-2, 0}, {-1.8f, 0.8f}};
        auto got = holder->getComponent<fw::PolygonCollider>()->points;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
          EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << i;
          EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << i;
        }
      }
    }
  }
}

TEST_F(Wall3DAdderTest, ATurnedWallTurnsItsRim) {
  fw::Scene& s = load("BigRect", 30);
  auto cyl = shapes(s, "Cylinder"), sph = shapes(s, "Sphere");
  // The wall stands at the origin, so turning the untilted positions about it gives the expected
  // ones.
  fw::Vec2 right = fw::Vec2{1.5f, 0}.rotated(30), top = fw::Vec2{0, 0.5f}.rotated(30);
  fw::Vec2 corner = fw::Vec2{1.5f, 0.5f}.rotated(30);
  expectNear(cyl[0]->transform().position(), {right.x, right.y, 0}, "right edge");
  EXPECT_NEAR(cyl[0]->transform().rotation(), 30, 1e-4f);
  expectNear(cyl[2]->transform().position(), {top.x, top.y, 0}, "top edge");
  // The wall's 30 degrees on top of the 90 that lay a horizontal edge down.
  EXPECT_NEAR(cyl[2]->transform().rotation(), 120, 1e-4f);
  expectNear(sph[0]->transform().position(), {corner.x, corner.y, 0}, "corner");
  EXPECT_NEAR(s.find("WCollider")->transform().rotation(), 30, 1e-4f);
}

}  // namespace
