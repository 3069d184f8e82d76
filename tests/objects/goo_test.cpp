/*
 * Checks the goo blobs that glue themselves to the hero: the joint, the face, the glow and the
 * limp state of the hero while held. The blobs helper builds a room with the blob "Under" below
 * the hero's usual drop point and "Aside" under a falling box. Some tests let the hero fall and
 * stick by contact, others call glueTo on a chosen part. The blob's own state is checked together
 * with what playerEvents and the doll hold, since a release has to clear all of them.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/screen_utils.h"
#include "hero/hero_fixture.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/render/renderer.h"

using namespace herotest;
using fallwise::Goo;
using fallwise::GooActivator;

namespace {

// A blob resting on the floor below the hero's drop point, and a box that falls on another one.
const char* kBlobs = R"(,{"template": "objects/Goo", "name": "Under", "position": [0, -2.6]},
    {"template": "objects/Goo", "name": "Aside", "position": [3.6, -2.6]},
    {"name": "Box", "position": [3.6, -1], "components": [{"type": "Rigidbody", "mass": 1},
                                                         {"type": "BoxCollider", "size": [0.6, 0.6]}]})";

}  // namespace

class GooTest : public HeroTest {
 protected:
  // The hero drops onto "Under" unless placed elsewhere.
  fw::Scene& blobs(fw::Vec2 hero = {0, 0}) {
    RoomOptions o;
    o.hero = hero;
    o.extra = kBlobs;
    fw::Scene& s = room(PlayerType::Man, o);
    // These point into the room just built, so each call of blobs makes the earlier pointers out
    // of date.
    under = s.find("Under")->getComponent<Goo>();
    aside = s.find("Aside")->getComponent<Goo>();
    return s;
  }
  Goo* under = nullptr;
  Goo* aside = nullptr;
};

TEST_F(GooTest, GluesToTheHeroPartThatTouchesItAndIgnoresBoxes) {
  blobs();
  EXPECT_EQ(under->faceAnimation(), "idle");
  seconds(2);
  ASSERT_TRUE(under->connected());
  ASSERT_TRUE(under->jointToBall);
  // Which part lands first is left open, so the test asks the doll whether the body is one of its
  // own.
  fw::Rigidbody* held = under->jointToBall->connectedBody.get();
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(doll()->isComponent(&held->gameObject()));
  EXPECT_EQ(under->getComponents<fw::FixedJoint>().size(), 1u);  // later touches add no joint
  // The joint takes its strength from the blob's breakForce, which decides how hard a pull it
  // bears.
  EXPECT_FLOAT_EQ(under->jointToBall->breakForce, under->breakForce);
  EXPECT_EQ(under->faceAnimation(), "use");
  auto* anim = under->face->getComponent<fw::SkeletonAnimation>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->currentAnimation(), "use");

  ASSERT_TRUE(under->lightIsOn());
  auto* glow = under->lightComp->getComponent<fw::PointLight>();
  EXPECT_FLOAT_EQ(glow->range, 3);
  EXPECT_FLOAT_EQ(glow->intensity, 8);
  EXPECT_EQ(glow->color, Goo::glueGlow());
  // The glow keeps its own depth in the world and follows the blob only across the level.
  EXPECT_FLOAT_EQ(under->lightComp->transform().position().z, -2);
  EXPECT_NEAR(under->lightComp->transform().position().x, under->transform().position().x, 0.05f);

  // The box landed on the other blob: nothing.
  EXPECT_FALSE(aside->connected());
  EXPECT_FALSE(aside->lightIsOn());

  // Held: limp, every motor off.
  PlayerDoll& d = *doll();
  EXPECT_TRUE(d.disoriented);
  for (auto& j : d.joints) EXPECT_FALSE(j->useMotor);
}

// Glued by hand to a hero standing clear of every blob, so nothing glues it again afterwards.
TEST_F(GooTest, BreakingOrReleasingFreesTheHero) {
  struct Case {
    const char* how;
  } cases[] = {{"pulled apart"}, {"released"}, {"destroyed"}};
  for (auto& c : cases) {
    fw::Scene& s = blobs({-2.5f, 0});
    seconds(1);
    PlayerDoll& d = *doll();
    aside->glueTo(part("HandFront"));
    // The doll goes limp in its own update, so a frame must pass between gluing and the check.
    frames(1);
    ASSERT_TRUE(aside->connected()) << c.how;
    EXPECT_TRUE(d.disoriented) << c.how;
    std::string how = c.how;
    if (how == "pulled apart") {
      aside->jointToBall->breakForce = 0.01f;  // the blob's own weight is more than that
      frames(2);
    } else if (how == "released") {
      aside->breakGlue();
    } else {
      // A Ref turns false once its object is gone, so it can show that the glow went with its
      // blob. A plain pointer could not be tested after that.
      fw::Ref<fw::GameObject> glow(aside->lightComp.get());
      s.destroy(&aside->gameObject());
      frames(1);
      EXPECT_FALSE(glow);
    }
    EXPECT_FALSE(lm()->playerEvents->containGoo()) << c.how;
    // After destruction aside points to a dead object, so only the hero's side can be checked in
    // that case.
    if (how != "destroyed") {
      EXPECT_FALSE(aside->connected()) << c.how;
      EXPECT_FALSE(aside->jointToBall) << c.how;
      EXPECT_FALSE(aside->lightIsOn()) << c.how;
      EXPECT_EQ(aside->faceAnimation(), "idle") << c.how;
    }
    // The doll recovers in its next update, while playerEvents is already clear before it.
    frames(1);
    EXPECT_FALSE(d.disoriented) << c.how;
  }
}

TEST_F(GooTest, AStrongGlueHoldsAndCanGlueAgainAfterARelease) {
  blobs();
  seconds(2);
  ASSERT_TRUE(under->connected());
  seconds(1);
  EXPECT_TRUE(under->connected());
  // No frame runs from here on, so the hero lying on the blob cannot be glued by contact and the
  // direct calls alone decide the outcome.
  under->breakGlue();
  under->breakGlue();  // a second release does nothing
  EXPECT_FALSE(lm()->playerEvents->containGoo());
  under->glueTo(part("LegBack"));
  EXPECT_TRUE(under->connected());
  EXPECT_EQ(lm()->playerEvents->getAnyGoo(), under);
  under->glueTo(part("Head"));  // already glued: no second joint
  EXPECT_EQ(under->getComponents<fw::FixedJoint>().size(), 1u);
}

TEST_F(GooTest, NumbersCountUpInOrderOfCreationAndTheLookFollowsTheDevice) {
  fw::Scene& s = blobs();
  // Compared with each other and not with fixed numbers, as the counter in the game state need not
  // start from a known value. "Under" comes first in the level's list and so gets the lower
  // number.
  EXPECT_EQ(aside->id(), under->id() + 1);
  Goo* third = s.instantiate(fw::Resources::loadTemplate("objects/Goo"), fw::Vec3{-2, 0, 0}, 0)->getComponent<Goo>();
  EXPECT_EQ(third->id(), aside->id() + 1);
  EXPECT_EQ(fallwise::gameState().nextGooId, third->id() + 1);
  bool weak = fallwise::Utils::isDeviceVeryWeak();
  // The first two children are two looks of the same blob, and exactly one is shown: child 0
  // normally, child 1 on a very weak device.
  EXPECT_EQ(under->transform().child(0)->gameObject().activeSelf(), !weak);
  EXPECT_EQ(under->transform().child(1)->gameObject().activeSelf(), weak);
}

TEST_F(GooTest, ActivatorKeepsTheGlowInStepWithTheGlue) {
  blobs();
  auto* act = aside->gameObject().addComponent<GooActivator>();
  EXPECT_EQ(act->parent.get(), aside);
  // Lit by hand without any glue, so the activator has to put it out within a frame.
  aside->activateLight(Goo::glueGlow());
  frames(1);
  EXPECT_FALSE(aside->lightIsOn());  // not glued
  // Only the flag is set, with no joint and no hero, which shows that the activator goes by glued
  // alone.
  aside->glued = true;
  frames(1);
  EXPECT_TRUE(aside->lightIsOn());
  fw::GameObject* glow = aside->lightComp.get();
  aside->activateLight(fw::Color{1, 0, 0, 1});  // one glow at most
  // The second call asks for red but must keep the same object, or the first glow would be left
  // behind with no owner.
  EXPECT_EQ(aside->lightComp.get(), glow);
}
