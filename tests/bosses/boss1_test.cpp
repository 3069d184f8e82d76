#include "bosses/boss1.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bosses/boss_obj_spawn.h"
#include "objects/goo.h"
#include "objects/hero_level.h"
#include "objects/object_fixture.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/physics/physics.h"

namespace fallwise {
namespace {

struct Volley {
  int gap;               // frames since the previous volley (or since the boss was made)
  std::set<int> muzzles;
  bool operator==(const Volley&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Volley& v) {
  o << "{" << v.gap << " frames:";
  for (int m : v.muzzles) o << " " << m;
  return o << "}";
}

class Boss1Test : public leveltest::HeroLevelTest {
 protected:
  void SetUp() override {
    HeroLevelTest::SetUp();
    // The hero waits behind the face, out of every line of fire.
    loadLevel(leveltest::fixtureObjects("boss1"), {6, -6}, {0, 0});
    boss = find("Boss")->getComponent<Boss1>();
    last = 0;
  }
  fw::Scene& scene() { return *fw::Engine::instance().scene(); }
  int muzzleAt(fw::Vec3 p) const {
    int best = -1;
    float bestD = 1e9f;
    for (size_t g = 0; g < boss->guns.size(); ++g) {
      float d = fw::Vec3::distance(boss->guns[g]->transform().position(), p);
      if (d < bestD) bestD = d, best = int(g);
    }
    return best;
  }
  // Runs up to `frames` frames and answers the volleys fired, each with its gap in frames.
  std::vector<Volley> volleys(int count, int limit = 2000) {
    std::vector<Volley> out;
    std::set<int> seen;
    for (auto& [id, b] : boss->bulletCont) seen.insert(id);
    for (int f = 0; f < limit && int(out.size()) < count; ++f) {
      frames(1);
      ++sinceLast;
      Volley v{sinceLast, {}};
      for (auto& [id, b] : boss->bulletCont)
        if (b && seen.insert(id).second) v.muzzles.insert(muzzleAt(b->transform().position()));
      if (!v.muzzles.empty()) {
        out.push_back(v);
        sinceLast = 0;
      }
    }
    return out;
  }
  Goo* firstGoo() {
    auto goos = scene().findObjectsOfType<Goo>();
    return goos.empty() ? nullptr : goos.front();
  }
  int count(const char* name) {
    int n = 0;
    for (fw::Transform* r : scene().roots()) n += r->gameObject().name() == name;
    return n;
  }
  // The hero's torso at `at` with a spawned blob glued to its front (toward +x), both at rest.
  Goo* heroWithGoo(fw::Vec2 at) {
    if (!manager().playerDoll) publishHero();
    place("Hero/Torso", {at.x, at.y, 0});
    place("Hero/Hand", {9, -6, 0});
    Goo* g = boss->gooSpawner ? firstGoo() : nullptr;
    if (!g) return nullptr;
    g->transform().setPosition({at.x + 0.56f, at.y, 0});
    frames(1);
    g->glueTo(find("Hero/Torso"));
    return g;
  }
  void push(fw::Vec2 v) {
    find("Hero/Torso")->getComponent<fw::Rigidbody>()->setVelocity(v);
    for (Goo* g : scene().findObjectsOfType<Goo>())
      if (g->connected()) g->getComponent<fw::Rigidbody>()->setVelocity(v);
  }
  Boss1* boss = nullptr;
  int last = 0;
  int sinceLast = 0;
};

TEST_F(Boss1Test, FiresEachRowOfItsScheduleAtThatRowsPausesAndMuzzles) {
  struct Case {
    int lives;
    std::vector<Volley> want;
  } cases[] = {
      // A pause must be exceeded, not merely reached: 3 s is 180 frames, the volley comes on the
      // 181st. The first gap has one frame more: the boss's first frame tick reads the clock it
      // was made at.
      {3, {{182, {0, 2}}, {181, {1, 3}}, {181, {0, 2}}}},
      {2, {{122, {0, 3}}, {121, {1, 2}}, {121, {0, 3}}}},
      {1, {{62, {0}}, {61, {1}}, {61, {2}}, {61, {3}}, {61, {0}}}},
  };
  for (const Case& c : cases) {
    SetUp();
    sinceLast = 0;
    if (c.lives != 3) boss->setLives(c.lives);
    EXPECT_EQ(volleys(int(c.want.size())), c.want) << c.lives << " lives";
    TearDown();
  }
}

TEST_F(Boss1Test, AfterAHitTheFasterRowGoesOnFromTheStepReached) {
  EXPECT_EQ(volleys(1), (std::vector<Volley>{{182, {0, 2}}}));
  boss->damage();
  EXPECT_EQ(boss->lives(), 2);
  EXPECT_EQ(volleys(2), (std::vector<Volley>{{121, {1, 2}}, {121, {0, 3}}}));

  // A restored checkpoint puts the step and the time since the last volley back.
  SetUp();
  sinceLast = 0;
  boss->setLives(2);
  boss->restoreSchedule(1, 1.5f);
  EXPECT_EQ(boss->scheduleStep(), 1);
  EXPECT_EQ(volleys(1), (std::vector<Volley>{{32, {1, 2}}}));
}

TEST_F(Boss1Test, AMuzzleWarnsBeforeItFires) {
  auto warn = [&](int g) { return boss->guns[size_t(g)]->transform().child(0)->gameObject().activeSelf(); };
  frames(120);  // 2.0 s: the first volley (0 and 2) is 1 s away
  EXPECT_FALSE(warn(0));
  frames(20);   // within warnTime of it
  EXPECT_TRUE(warn(0));
  EXPECT_TRUE(warn(2));
  EXPECT_FALSE(warn(1));
  frames(45);   // fired: the next muzzles are 3 s away
  EXPECT_FALSE(warn(0));
  EXPECT_FALSE(warn(1));
}

TEST_F(Boss1Test, ABulletKeepsItsSpeedThroughBouncesUntilItsLifeIsOver) {
  struct Case {
    float wallFace;    // x of the backstop's face, left of muzzle 0
    bool bounces;
  } cases[] = {{-1.85f - 7.5f, true}, {-1.85f - 11.0f, false}};  // reached after 1.5 s, after 2.2 s
  for (const Case& c : cases) {
    SetUp();
    boss->setEnabled(false);  // the schedule fires nothing; one shot by hand
    fw::GameObject* wall = find("Backstop");
    wall->transform().setPosition({c.wallFace - 0.17f - 0.2f, 0, 0});  // less the bullet's radius
    wall->setActive(true);
    boss->shoot(boss->guns[0].get());
    ASSERT_EQ(boss->bulletCont.size(), 1u);
    fw::Ref<fw::GameObject> b = boss->bulletCont.begin()->second;
    auto* rb = b->getComponent<fw::Rigidbody>();
    EXPECT_NEAR(rb->velocity().x, -5, 1e-3f);
    frames(100);  // 1.67 s
    if (c.bounces) {
      ASSERT_TRUE(b);
      EXPECT_GT(rb->velocity().x, 0);
      EXPECT_NEAR(rb->velocity().length(), 5, 1e-3f);
      frames(60);  // 2.67 s: on its way back, not there yet
      EXPECT_TRUE(b);
      frames(60);  // it met the face after its life: gone, and the face took nothing
      EXPECT_FALSE(b);
    } else {
      ASSERT_TRUE(b);
      EXPECT_LT(rb->velocity().x, 0);
      frames(50);  // 2.5 s: the wall was its first contact, past its life
      EXPECT_FALSE(b);
    }
    EXPECT_TRUE(boss->bulletCont.empty());
    EXPECT_EQ(count("BulletGlow"), 0);
    EXPECT_EQ(count("Face"), 0);  // the bullet's face went with it
    EXPECT_EQ(boss->lives(), 3);
    TearDown();
  }
}

TEST_F(Boss1Test, ABulletThatTouchesTheHeroFailsTheLevelAndGoes) {
  publishHero();
  place("Hero/Torso", {-4, 1.35f, 0});  // in muzzle 0's line, above muzzle 2's
  place("Hero/Hand", {9, -6, 0});
  frames(182 + 30);  // the first volley (0 and 2) reaches him
  EXPECT_TRUE(manager().ballDamaged);
  // Muzzle 2's bullet passed under him and flies on; muzzle 0's is gone with its glow and face.
  EXPECT_EQ(boss->bulletCont.size(), 1u);
  EXPECT_EQ(count("BulletGlow"), 1);
  frames(400);  // the level has ended: no more volleys
  EXPECT_LE(boss->bulletCont.size(), 1u);
}

TEST_F(Boss1Test, TheBareHeroIsPushedAwayAndTheFaceIsNotHurt) {
  publishHero();
  place("Hero/Torso", {-2.5f, 0, 0});
  place("Hero/Hand", {9, -6, 0});
  push({3, 0});
  frames(30);
  EXPECT_LT(find("Hero/Torso")->getComponent<fw::Rigidbody>()->velocity().x, -5);
  EXPECT_EQ(boss->lives(), 3);
  EXPECT_FALSE(manager().ballDamaged);
}

TEST_F(Boss1Test, AGlueHitCostsOneLifeShowsTheDiskAndSpawnsTheNextBlob) {
  frames(2);
  ASSERT_TRUE(boss->gooSpawner);  // the spawner connected and the first blob is out
  Goo* g = heroWithGoo({-3.2f, 0});
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->breakForce, 99999);
  EXPECT_NE(g->getComponent<GooActivator>(), nullptr);
  fw::Ref<Goo> first(g);
  push({4, 0});
  frames(60);  // blob and hero both met the face, in several contacts
  EXPECT_EQ(boss->lives(), 2);
  EXPECT_FALSE(first);
  EXPECT_TRUE(find("Disk")->activeSelf());
  ASSERT_NE(firstGoo(), nullptr);  // the next one, at the spawner
  EXPECT_NEAR(firstGoo()->transform().position().x, -4, 0.3f);
  EXPECT_LT(find("Hero/Torso")->getComponent<fw::Rigidbody>()->velocity().x, 0);
  EXPECT_EQ(boss->faceAnim->currentAnimation(), "hurt");
  EXPECT_EQ(count("Bang"), 1);
  frames(60);
  EXPECT_EQ(count("Bang"), 0);  // the explosion goes after 1 s

  // Two hits inside 0.1 s are one.
  Goo* a = firstGoo();
  boss->bangGoo(a);
  fw::GameObject* b = scene().instantiate(boss->gooSpawner->obj, {-5, 3, 0}, 0);
  boss->bangGoo(b->getComponent<Goo>());
  EXPECT_EQ(boss->lives(), 1);
  frames(7);
  boss->bangGoo(b->getComponent<Goo>());
  EXPECT_EQ(boss->lives(), 0);
}

TEST_F(Boss1Test, TheLastHitBeatsItUnlessTheLevelHasEnded) {
  for (bool ended : {false, true}) {
    SetUp();
    frames(2);
    boss->setLives(1);
    frames(61);  // one bullet out
    ASSERT_EQ(boss->bulletCont.size(), 1u);
    if (ended) manager().ballDamage();
    boss->damage();
    frames(1);
    EXPECT_EQ(boss->lives(), 0);
    int goos = int(scene().findObjectsOfType<Goo>().size());
    if (!ended) {
      EXPECT_TRUE(boss->beaten());
      EXPECT_TRUE(boss->getComponents<fw::Collider>().empty());  // the hero passes through
      EXPECT_TRUE(boss->bulletCont.empty());
      EXPECT_TRUE(scene().findObjectsOfType<Boss1Bullet>().empty());
      EXPECT_EQ(count("BulletGlow"), 0);
      EXPECT_TRUE(find("Arrow/Picture")->activeSelf());
      EXPECT_FALSE(find("Disk")->activeSelf());
      EXPECT_EQ(goos, 1);  // only the first blob: no new one
      EXPECT_EQ(boss->faceAnim->currentAnimation(), "beaten");
    } else {
      EXPECT_FALSE(boss->beaten());
      EXPECT_FALSE(boss->getComponents<fw::Collider>().empty());
      EXPECT_TRUE(find("Disk")->activeSelf());
      EXPECT_EQ(goos, 2);
    }
    size_t bullets = boss->bulletCont.size();
    frames(300);
    EXPECT_LE(boss->bulletCont.size(), bullets) << "no volley after the last life";
    TearDown();
  }
}

}  // namespace
}  // namespace fallwise
