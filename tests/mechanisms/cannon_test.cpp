/*
 * Drives a turret through a small level frame by frame and reads its behaviour back from the
 * scene. The fixture loads the level and caches the cannon and its barrel; the tests then place
 * the hero or call shoot() themselves, advance some frames and look at the barrel's angle, the
 * live bullets, the lights and readyToShoot. That flag links firing to reloading: a shot clears
 * it, and the end of the reload sets it again.
 */
#include "mechanisms/cannon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/physics_controller.h"
#include "objects/hero_level.h"
#include "objects/object_fixture.h"
#include "platform/physics/physics.h"

namespace fallwise {
namespace {

class CannonTest : public leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    loadLevel(leveltest::fixtureObjects("cannon"), {6, 0}, {0, 0});
    cannon = find("Turret")->getComponent<Cannon>();
    barrel = find("Turret/Barrel");
  }
  // The hero's torso at `at`, his hand out of every line of fire.
  void heroAt(fw::Vec2 at) {
    // The hero is published at most once per level; a later call only moves his parts.
    if (!manager().playerDoll) publishHero();
    place("Hero/Torso", {at.x, at.y, 0});
    place("Hero/Hand", {-6, -8, 0});
  }
  // The barrel's direction in degrees, counter-clockwise from +x.
  float aim() {
    // FireHead serves as a marker on the barrel, and find() reaches it even while the flash is
    // switched off. An offset of (1, 1) from the core reads as 45 degrees.
    fw::Vec3 m = find("Turret/Barrel/FireHead")->transform().position();
    fw::Vec3 c = find("Turret/Core")->transform().position();
    return std::atan2(m.y - c.y, m.x - c.x) * 57.2957795f;
  }
  int bullets() { return int(fw::Engine::instance().scene()->findObjectsOfType<CannonBullet>().size()); }
  bool failed() { return manager().ballDamaged; }
  // With no torque the hinge motor cannot swing the barrel, so the hero's bearing becomes the
  // aiming error itself.
  void stopMotor() {
    fw::JointMotor m = barrel->getComponent<fw::HingeJoint>()->motor;
    m.maxMotorTorque = 0;
    barrel->getComponent<fw::HingeJoint>()->setMotor(m);
  }
  Cannon* cannon = nullptr;
  fw::Ref<fw::GameObject> barrel;
};

TEST_F(CannonTest, TurnsTowardTheHeroWithinItsLimits) {
  // The wanted angle is the hero's bearing, limited to 80 degrees either way: atan2(3, 5) gives
  // 31, atan2(6, 1) gives 80.5 and stops at 80, and (-5, -1), at about -169, stops at -80.
  struct Case {
    fw::Vec2 hero;
    float want;  // degrees
  } cases[] = {{{5, 3}, 31}, {{5, -3}, -31}, {{1, 6}, 80}, {{-5, 1}, 80}, {{-5, -1}, -80}};
  for (const Case& c : cases) {
    SetUp();
    heroAt(c.hero);
    find("Hero/Torso")->getComponent<fw::Rigidbody>()->setKinematic(true);  // a still target
    cannon->readyToShoot = false;  // aim only
    frames(240);
    EXPECT_NEAR(aim(), c.want, 1.5f) << "hero at " << c.hero.x << ", " << c.hero.y;
    TearDown();
  }
}

TEST_F(CannonTest, FiresOnlyAlongAClearLine) {
  struct Case {
    const char* what;
    const char* between;
    bool fires;
  } cases[] = {{"in the open", nullptr, true}, {"behind a wall", "Cover", false}, {"behind a trigger", "Mist", true}};
  for (const Case& c : cases) {
    SetUp();
    if (c.between) find(c.between)->setActive(true);
    heroAt({5, 0});
    frames(30);
    // A cleared readyToShoot stands for "has fired", which holds only while the reload outlasts
    // these 30 frames.
    EXPECT_EQ(!cannon->readyToShoot, c.fires) << c.what;
    frames(60);
    EXPECT_EQ(failed(), c.fires) << c.what << ": a bullet kills";
    EXPECT_NEAR(aim(), 0, 1) << c.what << ": it aims all the same";
    TearDown();
  }
}

TEST_F(CannonTest, FiresWithinTenDegreesOnly) {
  for (float off : {9.5f, 10.5f}) {
    SetUp();
    stopMotor();
    // Degrees to radians: 9.5 puts the hero at about (4.93, 0.83), just inside the limit for a
    // barrel resting at 0.
    float r = off / 57.2957795f;
    heroAt({5 * std::cos(r), 5 * std::sin(r)});
    frames(3);
    EXPECT_EQ(!cannon->readyToShoot, off < 10) << off << " degrees off";
    TearDown();
  }
}

TEST_F(CannonTest, ReloadLightsAndFireRate) {
  cannon->reloadTime = 1.5f;
  find("Backstop")->setActive(false);  // every bullet flies on, to be counted
  auto lit = [&] {
    int n = 0;
    for (const char* l : {"Turret/Light1", "Turret/Light2", "Turret/Light3"}) n += find(l)->activeSelf();
    return n;
  };
  frames(1);
  cannon->shoot();
  cannon->shoot();  // the same frame: nothing more
  EXPECT_EQ(bullets(), 1);
  EXPECT_EQ(lit(), 0);
  EXPECT_TRUE(find("Turret/Barrel/FireHead")->activeSelf()) << "the flash";
  frames(7);
  EXPECT_FALSE(find("Turret/Barrel/FireHead")->activeSelf());
  // At 60 frames a second a third of 1.5 s is 30 frames. Counted from the shot, the checks fall at
  // frames 29, 31, 61, 89 and 91, one frame to either side of a light's change or just after it.
  const int third = 30;  // frames in reloadTime / 3
  frames(third - 8);
  EXPECT_EQ(lit(), 0);
  frames(2);
  EXPECT_EQ(lit(), 1);
  cannon->shoot();
  EXPECT_EQ(bullets(), 1) << "still reloading";
  frames(third);
  EXPECT_EQ(lit(), 2);
  frames(third - 2);
  EXPECT_FALSE(cannon->readyToShoot);
  frames(2);
  EXPECT_EQ(lit(), 3);
  EXPECT_TRUE(cannon->readyToShoot);
  cannon->shoot();
  EXPECT_EQ(bullets(), 2);
}

TEST_F(CannonTest, ABulletFliesAlongTheBarrelAndGoesAtItsFirstContact) {
  frames(1);
  cannon->shoot();
  auto shots = fw::Engine::instance().scene()->findObjectsOfType<CannonBullet>();
  ASSERT_EQ(shots.size(), 1u);
  // The Ref turns false when the bullet is destroyed, whereas the raw pointers in `shots` must not
  // be used after that.
  fw::Ref<fw::GameObject> b(&shots[0]->gameObject());
  fw::Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1.25f * 1.3f, 1e-3f);
  EXPECT_NEAR(p.y, 0, 1e-3f);
  EXPECT_NEAR(b->transform().rotation(), 90, 1e-3f) << "its -y along the barrel";
  frames(20);
  EXPECT_GT(b->transform().position().x, 3.5f);
  EXPECT_NEAR(b->getComponent<fw::Rigidbody>()->velocity().x, cannon->bulletSpeed, 1e-3f);
  frames(60);
  EXPECT_FALSE(b) << "gone at the backstop";
  EXPECT_FALSE(failed());
}

TEST_F(CannonTest, OnceThePhysicsHasStoppedItNeitherTurnsNorFires) {
  heroAt({5, 3});
  // What the level's full stop does to every registered body, the barrel among them.
  ASSERT_TRUE(barrel->getComponent<GraviObject>());
  // The hero's bearing is 31 degrees, so a barrel that could still move would have turned well
  // away from 0 within these 60 frames.
  barrel->getComponent<fw::Rigidbody>()->setKinematic(true);
  frames(60);
  EXPECT_NEAR(aim(), 0, 0.01f);
  EXPECT_TRUE(cannon->readyToShoot);
  EXPECT_EQ(bullets(), 0);
}

}  // namespace
}  // namespace fallwise
