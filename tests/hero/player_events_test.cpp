/*
 * Puts a playable hero in a test room and drives its PlayerEvents directly: goo that holds the
 * hero, the death that tears it into parts, and the exit animation. The tests let some time run,
 * call a PlayerEvents method, then check what holds at once and what holds after more frames. Part
 * pointers and positions are taken before bang(), which empties the level's doll reference and
 * detaches the parts; they live on as debris, so the saved pointers stay usable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/liquid_emitter.h"
#include "hero/hero_fixture.h"
#include "platform/render/renderer.h"
#include "platform/scene/template_data.h"

using namespace herotest;
using fallwise::Goo;

namespace {
// The text starts with a comma because it continues a JSON object list that already has entries.
const char* kGoo = R"(,{"template": "objects/Goo", "name": "GooA", "position": [-3, 2]},
                      {"template": "objects/Goo", "name": "GooB", "position": [3, 2]})";
}  // namespace

class PlayerEventsTest : public HeroTest {
 protected:
  // Must run before a or b is used, since both are null until the two objects have been found by
  // name in the new room.
  fw::Scene& roomWithGoo() {
    RoomOptions o;
    o.extra = kGoo;
    fw::Scene& s = room(PlayerType::Man, o);
    frames(1);
    a = s.find("GooA")->getComponent<Goo>();
    b = s.find("GooB")->getComponent<Goo>();
    return s;
  }
  Goo* a = nullptr;
  Goo* b = nullptr;
};

TEST_F(PlayerEventsTest, GooSetBookkeeping) {
  roomWithGoo();
  PlayerEvents& ev = *lm()->playerEvents;
  EXPECT_FALSE(ev.containGoo());
  EXPECT_EQ(ev.getAnyGoo(), nullptr);

  a->glueTo(part("HandFront"));
  b->glueTo(part("LegBack"));
  EXPECT_TRUE(ev.containGoo());
  EXPECT_EQ(ev.activeGoo.size(), 2u);
  EXPECT_EQ(ev.getAnyGoo(), b);
  EXPECT_TRUE(a->lightIsOn() && b->lightIsOn());

  // Releasing the latest leaves no "any" goo although another still holds the hero.
  ev.removeGoo(b);
  EXPECT_EQ(ev.getAnyGoo(), nullptr);
  EXPECT_TRUE(ev.containGoo());
  EXPECT_FALSE(b->connected());
  EXPECT_FALSE(b->lightIsOn());
  EXPECT_FALSE(b->jointToBall);
  ev.removeGoo(b);  // not in the set: nothing
  EXPECT_EQ(ev.activeGoo.size(), 1u);

  ev.removeAllGoo();
  EXPECT_FALSE(ev.containGoo());
  EXPECT_FALSE(a->connected());
  EXPECT_EQ(a->faceAnimation(), "idle");
}

TEST_F(PlayerEventsTest, DeathReleasesGooAndBurstsThePartsApart) {
  fw::Scene& s = roomWithGoo();
  seconds(1);
  PlayerDoll* d = doll();
  PlayerEvents& ev = *lm()->playerEvents;
  d->setLight(true);
  a->glueTo(part("HandFront"));
  b->glueTo(part("Head"));
  fw::GameObject* light = d->light.get();
  std::vector<fw::GameObject*> parts;
  for (const char* n : kParts) parts.push_back(part(n));
  fw::Vec3 c = d->transform().position();
  std::vector<fw::Vec2> sides;
  // Offsets from the doll's position before the death; the direction checks below compare against
  // them, since bang() moves the parts.
  for (auto* p : parts) sides.push_back((p->transform().position() - c).xy());

  ev.bang();

  EXPECT_FALSE(lm()->playerDoll);
  EXPECT_FALSE(PlayerDoll::isHero(parts[0]));
  EXPECT_FALSE(light->isAlive());
  for (Goo* g : {a, b}) {
    EXPECT_FALSE(g->connected());
    EXPECT_EQ(g->faceAnimation(), "idle");
    EXPECT_FALSE(g->lightIsOn());
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    fw::GameObject* p = parts[i];
    ASSERT_TRUE(p->isAlive()) << kParts[i];
    EXPECT_EQ(p->transform().parent(), nullptr) << kParts[i];
    EXPECT_TRUE(p->getComponents<fw::HingeJoint>().empty()) << kParts[i];
    EXPECT_NE(p->getComponent<fallwise::GraviObject>(), nullptr) << kParts[i];
    for (auto* col : p->getComponents<fw::Collider>()) EXPECT_FALSE(col->hasMaterial) << kParts[i];
    fw::Vec2 now = (p->transform().position() - c).xy();
    if (sides[i].length() < 1e-4f) continue;  // the torso sits at the centre and gets no push
    // Gathered 0.1 from the centre on the opposite side.
    EXPECT_NEAR(now.length(), 0.1f, 0.02f) << kParts[i];
    // A negative dot product means opposite directions: a part that was at (0.5, 0) and now sits
    // at (-0.1, 0) gives -0.05.
    EXPECT_LT(fw::Vec2::dot(now, sides[i]), 0) << kParts[i];
  }
  frames(1);
  EXPECT_EQ(s.findObjectsOfType<PlayerDoll>().size(), 0u);
  // Thrown outward on the new side.
  for (size_t i = 1; i < parts.size(); ++i) {
    // The loop skips index 0: a part at the centre has a zero side vector, and its dot product
    // could never be below zero.
    fw::Vec2 v = parts[i]->getComponent<fw::Rigidbody>()->velocity();
    EXPECT_LT(fw::Vec2::dot(v, sides[i]), 0) << kParts[i];
  }
}

TEST_F(PlayerEventsTest, DebrisFallsTowardAGravitySideChosenAfterTheDeath) {
  room(PlayerType::Man, roomAt({0, 0}, 8, 6));
  seconds(1);
  std::vector<fw::GameObject*> parts;
  for (const char* n : kParts) parts.push_back(part(n));
  lm()->playerEvents->bang();
  seconds(1);
  // The pile ends against the new side's wall (inside half-size 4 by 3).
  struct Case {
    Direction side;
    fw::Vec2 toward;
    float wall;
  } cases[] = {{Direction::Right, {1, 0}, 4}, {Direction::Up, {0, 1}, 3}, {Direction::Left, {-1, 0}, 4}};
  for (auto& c : cases) {
    // The cases share one pile, so each turn starts with the debris lying where the previous turn
    // left it.
    lm()->changeGravity(c.side);
    seconds(2.5f);
    float sum = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      // Projecting onto the unit vector makes the sides comparable: for Left, a part at x = -3.5
      // gives 3.5.
      float along = fw::Vec2::dot(parts[i]->transform().position().xy(), c.toward);
      // No part may lag 2 units or more behind the wall, and the mean below must come within 1:
      // for Right that is over 2 for each part and over 3 on average.
      EXPECT_GT(along, c.wall - 2.0f) << kParts[i] << " side " << fw::enumName(c.side);
      sum += along;
    }
    EXPECT_GT(sum / parts.size(), c.wall - 1.0f) << fw::enumName(c.side);
  }
}

TEST_F(PlayerEventsTest, ExitAnimationTakesTheHerosPlaceOnce) {
  fw::Scene& s = room();
  seconds(0.5f);
  PlayerEvents& ev = *lm()->playerEvents;
  fw::Vec3 root = ev.transform().position();
  ev.playExitAnim();
  ASSERT_TRUE(ev.exitAnim);
  EXPECT_TRUE(ev.exitPlayed);
  fw::Vec3 at = ev.exitAnim->transform().position();
  EXPECT_NEAR(at.x, root.x, 0.05f);
  EXPECT_NEAR(at.z, root.z - 0.01f, 1e-4f);
  fw::GameObject* first = ev.exitAnim.get();
  // A second call must keep the first animation object instead of making another.
  ev.playExitAnim();
  EXPECT_EQ(ev.exitAnim.get(), first);
  frames(2);
  EXPECT_FALSE(ev.gameObject().activeSelf());
  EXPECT_TRUE(first->activeInHierarchy());
  // The argument true brings inactive objects into the search, so the count of one shows that the
  // hero was switched off, not destroyed.
  EXPECT_EQ(s.findObjectsOfType<PlayerEvents>(true).size(), 1u);
}

TEST_F(PlayerEventsTest, BleedingDebrisCarriesAnEmitterWithoutItsSprite) {
  room();
  seconds(0.2f);
  PlayerEvents& ev = *lm()->playerEvents;
  auto d = std::make_shared<fw::TemplateData>();
  d->name = "test/Emitter";
  d->file = "inline";
  d->root = fw::JsonNode::parse(
      R"({"name": "Emitter", "components": [{"type": "SpriteRenderer", "sprite": "sprites/walls/crate.svg"}]})");
  // Both fields have to be set before bang(), since the emitter must already hang on the head when
  // that call returns.
  ev.sourcePref = fw::Prefab(d);
  ev.useBlood = true;
  fw::GameObject* head = part("Head");
  ev.bang();
  fw::GameObject* emitter = head->find("Emitter");
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->transform().localPosition(), (fw::Vec3{0, 0, 0}));
  frames(1);
  EXPECT_EQ(emitter->getComponent<fw::SpriteRenderer>(), nullptr);
}

// The shipped heroes bleed: every torn-off part drips a few glowing drops that cool into
// vapour and are gone a couple of seconds later.
TEST_F(PlayerEventsTest, TheShippedHeroBleedsGlowingDropsThatRunOut) {
  room();
  seconds(0.2f);
  PlayerEvents& ev = *lm()->playerEvents;
  ASSERT_TRUE(ev.useBlood);
  ASSERT_TRUE(ev.sourcePref);
  size_t parts = ev.corpceParts.size();
  ev.bang();
  auto gens = lm()->scene().findObjectsOfType<fallwise::ParticleGenerator>();
  ASSERT_EQ(gens.size(), parts);
  for (auto* g : gens) {
    EXPECT_EQ(g->particlesState, fw::ParticleState::LAVA);
    EXPECT_TRUE(g->useRandomVector);
    EXPECT_EQ(g->PARTICLE_LIFETIME, 1);
  }
  fw::LiquidPool& pool = fw::LiquidPool::of(lm()->scene());
  seconds(0.3f);
  // More drops than parts means at least one part has released more than one by now.
  EXPECT_GT(pool.liveCount(), int(parts));
  for (auto* p : pool.live()) EXPECT_EQ(p->state(), fw::ParticleState::LAVA);
  seconds(3);
  EXPECT_EQ(pool.liveCount(), 0);
}
