/*
 * Runs a level with a scrolling belt and checks what the moving front does to the bodies around
 * it, along with the belt's pictures, the culling of distant items and the background. Publishing
 * the hero sets the camera and the field moving; from then on the field sorts bodies by whether
 * the front has reached them and whether they ride the belt, and sets their gravity and sideways
 * speed to match. Most expected numbers follow from 60 frames a second and a front starting at x =
 * 2. The field, culler and camera are reached through static instances that live as long as their
 * objects.
 */
#include "mechanisms/conveyor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/physics_controller.h"
#include "core/screen_utils.h"
#include "objects/hero_level.h"
#include "objects/object_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"

using namespace fallwise;

namespace {

// tests/scenes/objects/conveyor.json: the camera scrolls right at 1.5 units a second and the
// field's front starts at x = 2, its belt a 10 x 1 strip to the left of the front lying on the
// floor (y -4.5 .. -3.5). A crate waits ahead at (5, 0), another falls behind the front onto the
// belt, and a culling manager at (0, 10) has four items around it.
class ConveyorTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    std::string objects = fallwise::leveltest::fixtureObjects("conveyor");
    // A crate at rest on a ledge behind the front, clear of the belt.
    objects += R"(,{"name": "Ledge", "position": [-1, 0], "components": [{"type": "BoxCollider", "size": [2, 0.5]}]},
      {"name": "Resting", "position": [-1, 0.5], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.5, 0.5]},
                                                               {"type": "GraviObject"}]})";
    std::string level = fallwise::leveltest::heroLevel(objects, {-6, 2});
    const std::string lm = R"({"type": "LevelManager"})";
    // Puts a PhysicsController on the same object as the level manager by widening the first match
    // in the text; the search string must match the generated JSON character for character.
    level.replace(level.find(lm), lm.size(), lm + R"(, {"type": "PhysicsController"})");
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(level, "test", "Test"));
    fw::PhysicsWorld::current().setGravity({0, -9.8f});
    field = ConveerField::instance;
  }
  // Call this before counting frames: the front stands still until the hero is published, so
  // positions worked out from frame numbers start here.
  void publishHeroWithBodies() {
    // The stand-in's parts become registered bodies that gravity moves, like a real hero's.
    for (const char* part : {"Hero/Torso", "Hero/Hand"}) {
      find(part)->addComponent<GraviObject>();
      find(part)->getComponent<fw::Rigidbody>()->setGravityScale(1);
    }
    publishHero();
  }
  fw::Rigidbody* body(const char* path) { return find(path)->getComponent<fw::Rigidbody>(); }
  fw::Vec2 at(const char* path) { return find(path)->transform().position().xy(); }
  ConveerField* field = nullptr;
};

TEST_F(ConveyorTest, TheFieldRidesWithTheCameraOnceTheHeroIsThere) {
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(field->speed, 1.5f) << "the camera's speed";
  frames(20);
  EXPECT_FLOAT_EQ(field->front(), 2) << "nothing moves before the hero";
  publishHeroWithBodies();
  float cam0 = find("Main Camera")->transform().position().x;
  frames(60);
  // 60 frames at 1.5 units a second move the front by 1.5. The tolerance is a little over one
  // frame's step of 0.025.
  EXPECT_NEAR(field->front(), 2 + 1.5f, 0.03f);
  EXPECT_FLOAT_EQ(field->transform().position().y, -4);
  EXPECT_NEAR(find("Main Camera")->transform().position().x - cam0, field->front() - 2, 0.03f) << "side by side";
}

TEST_F(ConveyorTest, EachBodyIsWaitingReachedOrCarried) {
  publishHeroWithBodies();
  frames(60);  // the front is at 3.5; the crate behind it has landed on the belt
  // A waiting body has its gravity switched off and hangs in place. A reached one is left to
  // ordinary physics. A carried one keeps its gravity and is driven left at kCarrySpeed.
  struct Case {
    const char* path;
    ConveerField::BodyState state;
    float vx;
    float gravityScale;
  };
  const Case cases[] = {
      {"Ahead", ConveerField::BodyState::Waiting, 0, 0},
      {"Behind", ConveerField::BodyState::Carried, -ConveerField::kCarrySpeed, 1},
      {"Resting", ConveerField::BodyState::Reached, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(field->stateOf(find(c.path)), c.state);
    EXPECT_NEAR(body(c.path)->velocity().x, c.vx, 0.05f);
    EXPECT_FLOAT_EQ(body(c.path)->gravityScale, c.gravityScale);
  }
  // Held where it was, after the one step it fell before the field first sorted it.
  EXPECT_NEAR(at("Ahead").x, 5, 1e-4f);
  EXPECT_NEAR(at("Ahead").y, 0, 0.01f);
  EXPECT_NEAR(at("Resting").x, -1, 0.01f) << "a body at rest off the belt is not pushed";
  EXPECT_LT(at("Behind").x, -3.5f);
}

TEST_F(ConveyorTest, ABodyAheadHangsUntilTheFrontPassesThenFallsOntoTheBeltAndIsCarried) {
  publishHeroWithBodies();
  // 2 + 110 * 0.025 = 4.75, still short of the crate at 5. Twenty more frames bring the front to
  // 5.25, so the crate has been free for about ten frames and is already falling.
  frames(110);  // the front reaches 4.75
  float heldAt = at("Ahead").y;
  EXPECT_NEAR(heldAt, 0, 0.01f);
  EXPECT_FALSE(field->passed(find("Ahead")));
  frames(20);
  EXPECT_TRUE(field->passed(find("Ahead")));
  EXPECT_LT(body("Ahead")->velocity().y, -0.5f) << "falling";
  EXPECT_NEAR(at("Ahead").x, 5, 0.01f);
  frames(60);
  EXPECT_EQ(field->stateOf(find("Ahead")), ConveerField::BodyState::Carried);
  EXPECT_NEAR(body("Ahead")->velocity().x, -2, 0.05f);
}

TEST_F(ConveyorTest, TheHeroIsCarriedAheadOfTheFrontButNeverHeldWeightless) {
  publishHeroWithBodies();
  // The torso ahead of the front, rising; the hand behind it, off the belt and drifting right.
  place("Hero/Torso", {6, 2, 0});
  place("Hero/Hand", {-4, 2, 0});
  body("Hero/Torso")->setVelocity({3, 4});
  body("Hero/Hand")->setVelocity({0.5f, 0});
  frames(1);
  EXPECT_NEAR(body("Hero/Torso")->velocity().x, -2, 1e-4f);
  EXPECT_NEAR(body("Hero/Torso")->velocity().y, 4 - 9.8f / 60, 0.01f) << "its vertical motion is its own";
  EXPECT_FLOAT_EQ(body("Hero/Torso")->gravityScale, 1);
  EXPECT_NEAR(body("Hero/Hand")->velocity().x, 0.5f, 1e-3f) << "behind the front and off the belt: left alone";
  EXPECT_EQ(field->stateOf(find("Hero/Hand")), ConveerField::BodyState::Reached);
}

TEST_F(ConveyorTest, AfterTheGameEndsTheFrontStopsButBodiesAreStillSortedAndCarried) {
  publishHeroWithBodies();
  frames(40);
  // Ends the game with the front at about 3, so the crate at 5 is still held and must stay held
  // for the frames that follow.
  manager().ballDamage();
  float f = field->front();
  float heldAt = at("Ahead").y;
  frames(60);
  EXPECT_FLOAT_EQ(field->front(), f);
  EXPECT_FLOAT_EQ(at("Ahead").y, heldAt);
  EXPECT_NEAR(body("Behind")->velocity().x, -2, 0.05f);
}

TEST_F(ConveyorTest, TheBeltPicturesScrollAndTheLowerOneJumpsBelowAtTheTopPoint) {
  publishHeroWithBodies();
  field->vspeed = 6;  // 0.1 a frame, from skin2 at -5.94 and skin1 12.4225 above it
  // Plain pointers to the two pictures are kept because the field exchanges skin1 and skin2 when
  // one jumps; comparing against them shows which object now has which role.
  fw::GameObject* first = field->skin1;
  fw::GameObject* second = field->skin2;
  frames(2);
  EXPECT_EQ(field->skin2.get(), second);
  EXPECT_NEAR(second->transform().localPosition().y, -5.74f, 1e-4f) << "not above the top point yet";
  EXPECT_NEAR(first->transform().localPosition().y, 6.6825f, 1e-4f);
  // The third step takes skin2 from -5.74 to -5.64, past the top point. The picture above it then
  // jumps to one kSkinStep below and becomes the new skin2, so skin2 is again the lower of the
  // pair.
  frames(1);
  EXPECT_EQ(field->skin2.get(), first) << "the two swap roles";
  EXPECT_EQ(field->skin1.get(), second);
  EXPECT_NEAR(second->transform().localPosition().y, -5.64f, 1e-4f);
  EXPECT_NEAR(first->transform().localPosition().y, -5.64f - ConveerField::kSkinStep, 1e-4f);
  const auto& log = fw::Log::recent();
  EXPECT_EQ(std::count(log.begin(), log.end(), "MOVED"), 1);

  field->setBeltPhase(-10);
  EXPECT_FLOAT_EQ(field->beltPhase(), -10);
  // Setting the phase by hand keeps the same spacing, with skin1 one kSkinStep above skin2.
  EXPECT_NEAR(field->skin1->transform().localPosition().y, -10 + ConveerField::kSkinStep, 1e-4f);
  field->setFront(-20);
  EXPECT_EQ(field->transform().position(), fw::Vec3(-20, -4, 0));
}

TEST_F(ConveyorTest, TheCullingManagerShowsWhatIsNearHidesWhatIsAheadAndDestroysWhatIsBehind) {
  frames(2);
  auto* culler = Conveer::HideUnused::instance;
  ASSERT_TRUE(culler);
  EXPECT_FALSE(find("Near")->getComponent<Conveer::ConveerItem>()) << "an item removes itself once registered";
  struct Case {
    const char* name;
    bool alive, active;
  };
  // No frame runs between this lookup and the check below, so the item must already have been
  // destroyed by the two frames above.
  fw::Ref<fw::GameObject> behind = find("LeftBehind");
  // The limit lies between 13.9 and 14 units of straight distance. Beyond it the side decides: an
  // item to the right is only hidden, since the scroll may still reach it, and one to the left is
  // destroyed. Hidden items still count as live, hence 3.
  const Case cases[] = {
      {"Near", true, true},          // 13.9 units to the right
      {"FarAhead", true, false},     // 14 to the right
      {"FarAbove", true, false},     // 14.1 away, a little to the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::GameObject* go = find(c.name);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->activeSelf(), c.active);
  }
  EXPECT_FALSE(behind) << "14 units to the left: destroyed";
  EXPECT_EQ(culler->liveCount(), 3);

  fw::Ref<fw::GameObject> near = find("Near"), ahead = find("FarAhead");
  // One unit to the right brings FarAhead from 14 to 13 units away, inside the limit. From x = 30
  // both items lie about 16 units to the left and are destroyed, which the Refs show by turning
  // false.
  culler->transform().setPosition(fw::Vec3(1, 10, 0));
  frames(1);
  EXPECT_TRUE(ahead->activeSelf()) << "shown again once near";
  culler->transform().setPosition(fw::Vec3(30, 10, 0));
  frames(1);
  EXPECT_FALSE(near);
  EXPECT_FALSE(ahead);
}

TEST_F(ConveyorTest, TheBackgroundIsHandedToTheScrollingCamera) {
  ASSERT_TRUE(MovingCamera::instance);
  publishHeroWithBodies();
  frames(60);
  EXPECT_EQ(MovingCamera::instance->bg.get(), find("Background"));
  // The component goes once the background is handed over; from then on the camera moves it
  // sideways, while its depth stays at 20.
  EXPECT_FALSE(find("Background")->getComponent<ConveerBg>());
  float camX = find("Main Camera")->transform().position().x;
  EXPECT_GT(camX, 1);
  EXPECT_NEAR(find("Background")->transform().position().x, camX, 0.03f);
  EXPECT_FLOAT_EQ(find("Background")->transform().position().z, 20);
}

TEST_F(ConveyorTest, TheInstancesGoWithTheirObjects) {
  fw::destroy(&field->gameObject());
  fw::destroy(&Conveer::HideUnused::instance->gameObject());
  fw::destroy(&MovingCamera::instance->gameObject());
  // The instance pointers are cleared when the destruction is carried out in this frame, so no
  // later scene can pick up a dead object. The fixture's `field` must not be used after this
  // point.
  frames(1);
  EXPECT_EQ(ConveerField::instance, nullptr);
  EXPECT_EQ(Conveer::HideUnused::instance, nullptr);
  EXPECT_EQ(MovingCamera::instance, nullptr);
}

}  // namespace
