#include <gtest/gtest.h>

#include <string>

#include "hero/hero_fixture.h"
#include "hero_level.h"
#include "object_fixture.h"
#include "objects/goo.h"
#include "objects/portal.h"
#include "platform/render/renderer.h"

using fallwise::PortalObject;

namespace {

// tests/scenes/objects/portal.json: two shipped portals, A at (-3, 0) paired with B at (4, 2),
// B paired back, a lone portal C with no pair at (0, -3), and a loose box.
const std::string kPortals = fallwise::leveltest::fixtureObjects("portal");

}  // namespace

class PortalTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(kPortals, {-6, 3}, {0, 0});
    publishHero();
    frames(10);  // the portals find the hero
    a = find("A")->getComponent<PortalObject>();
    b = find("B")->getComponent<PortalObject>();
    c = find("C")->getComponent<PortalObject>();
    torso = find("Hero/Torso")->getComponent<fw::Rigidbody>();
  }
  // Puts the hero's root at `at` with its torso moving at `v`; the hand sits 3 to the right.
  void heroAt(fw::Vec2 at, fw::Vec2 v = {0, 0}) {
    place("Hero", fw::Vec3{at.x, at.y, 0});
    torso->setVelocity(v);
    torso->setAngularVelocity(90);
  }
  fw::Vec2 hero() { return find("Hero")->transform().position().xy(); }
  PortalObject *a = nullptr, *b = nullptr, *c = nullptr;
  fw::Rigidbody* torso = nullptr;
};

TEST_F(PortalTest, TheHeroArrivesMirroredThroughThePairsCentreKeepingItsMotion) {
  ASSERT_EQ(a->player.get(), find("Hero"));
  heroAt({-3.3f, 0.1f}, {2, 1});
  frames(1);
  // 0.3 left of and 0.1 above A: 0.3 right of and 0.1 below B.
  EXPECT_NEAR(hero().x, 4.3f, 0.05f);
  EXPECT_NEAR(hero().y, 1.9f, 0.05f);
  EXPECT_NEAR(torso->velocity().x, 2, 1e-3f);
  EXPECT_NEAR(torso->velocity().y, 1, 1e-3f);
  EXPECT_NEAR(torso->angularVelocity(), 90, 0.5f);
  EXPECT_TRUE(b->ballIn);
  EXPECT_FALSE(a->ballIn);
}

TEST_F(PortalTest, TheArrivalPortalWaitsUntilTheHeroIsOutOfIt) {
  heroAt({-3, 0});
  frames(1);
  ASSERT_NEAR(hero().x, 4, 0.05f);
  frames(30);  // still inside B: not sent back
  EXPECT_NEAR(hero().x, 4, 0.05f);
  EXPECT_TRUE(b->ballIn);
  heroAt({0, 2});  // out of B
  frames(2);
  EXPECT_FALSE(b->ballIn);
  heroAt({4.2f, 2});  // back into B: to A
  frames(1);
  EXPECT_NEAR(hero().x, -3.2f, 0.05f);
  EXPECT_TRUE(a->ballIn);
}

TEST_F(PortalTest, LonePortalsAndBoxesChangeNothing) {
  heroAt({0, -3}, {0, -1});
  frames(3);
  EXPECT_NEAR(hero().x, 0, 0.05f);
  EXPECT_NEAR(hero().y, -3, 0.1f);
  fw::Rigidbody* box = find("Box")->getComponent<fw::Rigidbody>();
  box->moveTo({-3, 0}, 0);
  box->setVelocity({1, 0});
  frames(2);
  EXPECT_NEAR(box->position().x, -3 + 2.0f / 60, 1e-3f);
  EXPECT_FALSE(b->ballIn);
}

TEST_F(PortalTest, TheRingSpinsPerFrameInItsColour) {
  float before = a->ring->transform().localRotation();
  frames(4);
  EXPECT_NEAR(a->ring->transform().localRotation() - before, 4 * a->rotationSpeed, 1e-3f);
  auto* ring = a->ring->getComponent<fw::Renderer>();
  fw::Color orange = ring->material.getColor("_Color");
  EXPECT_EQ(orange, a->ringColor);
  EXPECT_FLOAT_EQ(orange.r, 1);
  EXPECT_NEAR(orange.g, 128 / 255.0f, 1e-3f);
  a->changeColor({0, 1, 0, 1});
  EXPECT_EQ(ring->material.getColor("_Color"), (fw::Color{0, 1, 0, 1}));
  EXPECT_EQ(a->ringColor, (fw::Color{0, 1, 0, 1}));
  a->gameObject().sendMessage("used");
  EXPECT_TRUE(a->ballIn);
}

// The real hero with two blobs glued on: both stay behind at the portal it jumped from.
class PortalGooTest : public herotest::HeroTest {};

TEST_F(PortalGooTest, GooIsLeftBehindOnTheJump) {
  herotest::RoomOptions o = herotest::roomAt({-2.5f, -1}, 12, 6);
  o.extra = R"(,{"template": "objects/Portal", "name": "A", "position": [-2.5, 1.8],
      "overrides": [{"path": ".", "type": "PortalObject", "pairedPortal": {"ref": "B"}}]},
    {"template": "objects/Portal", "name": "B", "position": [4, 0],
      "overrides": [{"path": ".", "type": "PortalObject", "pairedPortal": {"ref": "A"}}]},
    {"template": "objects/Goo", "name": "G1", "position": [-4.5, -2.6]},
    {"template": "objects/Goo", "name": "G2", "position": [-5.2, -2.6]})";
  fw::Scene& s = room(herotest::PlayerType::Man, o);
  seconds(1.5f);
  ASSERT_TRUE(doll());
  auto* g1 = s.find("G1")->getComponent<fallwise::Goo>();
  auto* g2 = s.find("G2")->getComponent<fallwise::Goo>();
  g1->glueTo(part("Torso"));
  g2->glueTo(part("HandFront"));
  ASSERT_TRUE(g1->connected());
  ASSERT_TRUE(g2->connected());
  fw::Vec2 g1At = g1->transform().position().xy();
  // Gravity up: the hero falls into A under the ceiling.
  lm()->changeGravity(herotest::Direction::Up);
  for (int i = 0; i < 120 && doll()->transform().position().x < 0; ++i) frames(1);
  EXPECT_GT(doll()->transform().position().x, 2.5f);
  EXPECT_FALSE(g1->connected());
  EXPECT_FALSE(g2->connected());
  EXPECT_TRUE(doll()->eventManager->activeGoo.empty());
  EXPECT_LT(g1->transform().position().x, 0);  // still on the near side
  EXPECT_LT((g1->transform().position().xy() - g1At).length(), 6);
  // Touches the physics reported from the step of the jump glue nothing anew.
  seconds(0.5f);
  EXPECT_FALSE(g1->connected());
  EXPECT_FALSE(g2->connected());
  EXPECT_TRUE(g1->getComponents<fw::FixedJoint>().empty());
  EXPECT_GT(doll()->transform().position().x, 2.5f);
}
