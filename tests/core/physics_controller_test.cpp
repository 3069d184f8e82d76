/*
 * Sets bodies moving, turns gravity through the physics controller and reads back what the turn
 * did to them. Velocities after a turn are compared at once, with no frame run, so they show the
 * damping alone; the pull of radius mode needs frames to build up speed. The rest covers free
 * directions, the full stop and the registry of bodies by id.
 */
#include <gtest/gtest.h>

#include "core/level_fixture.h"

using namespace coretest;
using Mode = fallwise::PhysicsController::ChangeGMode;

class PhysicsControllerTest : public LevelTest {};

TEST_F(PhysicsControllerTest, VelocityDampingOnATurnFromDown) {
  // Damping leaves a quarter of the speed on an axis. Turning right with {3, -4} keeps x, which
  // already runs with the new pull, and cuts y to -1; with {-2, 0} the speed opposes the pull, so
  // x drops to -0.5. StopAllVelocity cuts both axes, NaturalGravitation neither.
  struct Case {
    const char* what;
    Mode mode;
    bool radius;
    fw::Vec2 pos;
    // Here y = 1 means down and -1 up, the reverse of velocity, where falling is negative.
    int x, y;  // side signs of the turn
    fw::Vec2 before, after;
  } cases[] = {
      {"keeps speed along the new gravity", Mode::SmartStopVelocity, false, {0, 0}, 1, 0, {3, -4}, {3, -1}},
      {"damps speed against it", Mode::SmartStopVelocity, false, {0, 0}, 1, 0, {-2, 0}, {-0.5f, 0}},
      {"turn up", Mode::SmartStopVelocity, false, {0, 0}, 0, -1, {2, -4}, {0.5f, -1}},
      {"same side changes nothing", Mode::SmartStopVelocity, false, {0, 0}, 0, 1, {3, -4}, {3, -4}},
      {"zero damps both axes", Mode::SmartStopVelocity, false, {0, 0}, 0, 0, {4, 8}, {1, 2}},
      {"radius, near: sideways speed stays", Mode::SmartStopVelocity, true, {1, 1}, 1, 0, {3, -4}, {3, -4}},
      {"radius, near: speed against the pull", Mode::SmartStopVelocity, true, {1, 1}, 1, 0, {-2, 4}, {-0.5f, 4}},
      {"radius, far: untouched", Mode::SmartStopVelocity, true, {10, 0}, 1, 0, {-2, 4}, {-2, 4}},
      {"stop all", Mode::StopAllVelocity, false, {0, 0}, 1, 0, {3, -4}, {0.75f, -1}},
      {"stop all, radius near", Mode::StopAllVelocity, true, {1, 1}, 1, 0, {3, -4}, {0.75f, -1}},
      {"stop all, radius far", Mode::StopAllVelocity, true, {10, 0}, 1, 0, {3, -4}, {3, -4}},
      {"natural", Mode::NaturalGravitation, false, {0, 0}, 1, 0, {3, -4}, {3, -4}},
  };
  for (auto& c : cases) {
    fw::Scene& s = level3();
    pc->changeGMode = c.mode;
    if (c.radius) {
      fw::GameObject* centre = s.createObject("Centre");
      pc->activateGRadius(centre, 3.1f);
      pc->changeGravity(0, 1);  // back to Down without touching the box below
    }
    fw::Rigidbody* rb = box(c.pos, c.before);
    pc->changeGravity(c.x, c.y);
    EXPECT_NEAR(rb->velocity().x, c.after.x, 1e-5) << c.what;
    EXPECT_NEAR(rb->velocity().y, c.after.y, 1e-5) << c.what;
  }
}

TEST_F(PhysicsControllerTest, TurningToZeroTwiceDampsTwice) {
  level3();
  fw::Rigidbody* rb = box({0, 0}, {4, 8});
  rb->setAngularVelocity(90);
  pc->changeGravity(0, 0);
  // 4 goes to 1 and then 0.25, 8 to 2 and then 0.5: a repeated zero turn is not skipped, unlike a
  // repeated side.
  pc->changeGravity(0, 0);
  EXPECT_NEAR(rb->velocity().x, 0.25f, 1e-5);
  EXPECT_NEAR(rb->velocity().y, 0.5f, 1e-5);
  EXPECT_NEAR(rb->angularVelocity(), 90, 1e-3);  // never touched
}

TEST_F(PhysicsControllerTest, RadiusModeKeepsGlobalGravityZeroAndPullsBodiesItself) {
  fw::Scene& s = level3();
  fw::Rigidbody* centre = box({0, 0});
  fw::Rigidbody* nearBody = box({2, 0});
  fw::Rigidbody* farBody = box({0, 20});
  for (fw::Rigidbody* b : {centre, nearBody, farBody}) b->setGravityScale(1);
  pc->activateGRadius(&centre->gameObject(), 3.1f);
  (void)s;
  for (auto [x, y] : {std::pair{1, 0}, {0, -1}, {-1, 0}, {1, 0}}) {
    pc->changeGravity(x, y);
    EXPECT_EQ(fw::PhysicsWorld::current().gravity(), fw::Vec2(0, 0));
  }
  // The controller still reports the chosen side at full strength although the world's own gravity
  // is zero; the two must not be confused.
  EXPECT_EQ(pc->currentG(), fw::Vec2(9.8f, 0));
  frames(10);
  EXPECT_GT(centre->velocity().x, 0);
  EXPECT_GT(nearBody->velocity().x, 0);
  EXPECT_GT(centre->velocity().x, nearBody->velocity().x);  // gForce² against gForce^1.5
  EXPECT_NEAR(farBody->velocity().x, 0, 1e-4);
  EXPECT_LT(farBody->velocity().y, 0);  // far bodies fall down whatever the side
}

TEST_F(PhysicsControllerTest, FreeDirectionNormalisesTheWay) {
  level3();
  fw::Rigidbody* rb = box({0, 0}, {0, -4});
  // The vector has length 50, so the direction is {0.6, 0.8}, and 9.8 times that gives {5.88,
  // 7.84}.
  pc->setGravityWay({30, 40});
  EXPECT_NEAR(pc->currentG().x, 5.88f, 1e-4);
  EXPECT_NEAR(pc->currentG().y, 7.84f, 1e-4);
  EXPECT_NEAR(rb->velocity().y, -1, 1e-5);  // against the new pull
  // A zero vector has no length to divide by; it has to give zero gravity, not NaN.
  pc->setGravityWay({0, 0});
  EXPECT_EQ(pc->currentG(), fw::Vec2(0, 0));
}

TEST_F(PhysicsControllerTest, StopFullRunsEveryStopCallbackOnceAndFreezesBodies) {
  // One destructor exists before the level manager, one after.
  fw::Scene& s = build();
  int early = 0, late = 0;
  auto* d1 = s.createObject("Early")->addComponent<fallwise::PhysDestructor>();
  wake();
  d1->callback = [&] { ++early; };
  auto* d2 = s.createObject("Late")->addComponent<fallwise::PhysDestructor>();
  d2->callback = [&] { ++late; };
  frames(1);
  fw::Rigidbody* rb = box({0, 0}, {3, 3});
  rb->setAngularVelocity(45);

  pc->stopFull();
  pc->stopFull();
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
  EXPECT_FALSE(pc->isActive());
  // Zero velocity alone would not last: making the body kinematic keeps gravity from moving it
  // again.
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->velocity(), fw::Vec2(0, 0));
  EXPECT_NEAR(rb->angularVelocity(), 0, 1e-5);
}

TEST_F(PhysicsControllerTest, RegistrationNeedsABodyAndIdsAreNeverReused) {
  fw::Scene& s = level3();
  auto* plain = s.createObject("NoBody")->addComponent<fallwise::GraviObject>();
  EXPECT_EQ(plain->control.get(), nullptr);
  // Without a body there is no entry and no id is spent, which is why the first box below gets 1.
  EXPECT_TRUE(pc->bodies.empty());

  fw::Rigidbody* a = box({0, 0});
  fw::Rigidbody* b = box({1, 0});
  int ida = a->getComponent<fallwise::GraviObject>()->graviId();
  int idb = b->getComponent<fallwise::GraviObject>()->graviId();
  EXPECT_EQ(ida, 1);
  EXPECT_EQ(idb, 2);
  s.destroy(&a->gameObject());
  frames(1);
  EXPECT_EQ(pc->bodies.count(ida), 0u);
  fw::Rigidbody* c = box({2, 0});
  // Ids 1 and 2 were given out and 1 was freed; the next is 3, so an old id can't point to a newer
  // body.
  EXPECT_EQ(c->getComponent<fallwise::GraviObject>()->graviId(), 3);

  int visited = 0;
  pc->withAllBodies([&](fw::Rigidbody*) { ++visited; });
  EXPECT_EQ(visited, 2);
}
