/*
 * Builds chains from JSON scenes and checks how they are joined, how they break and how they come
 * apart. Loading a scene wakes the chains, which hinge their cells together and attach their green
 * and red ends, so the joints can be inspected as soon as load() returns. Frames are run only
 * where forces, breaking or deferred destruction matter. Chains affect one another in two ways:
 * one can ask another for its end cell, and free ends meet through a pool kept for the scene.
 */
#include "mechanisms/chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_manager.h"
#include "core/physics_controller.h"
#include "objects/object_fixture.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_loader.h"
#include "test_support.h"

using namespace fallwise;
using Type = Chain::ConnectType;

namespace {

class ChainTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Steps the physics in each frame's physics phase; the tests where a weight pulls on a chain
    // or a broken chain falls depend on it.
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  }
  // `objects` follows the level manager in the scene's object list (start it with a comma).
  void load(const std::string& objects) {
    // The Level object carries both managers because the tests use it twice: destroying it must
    // empty the pool of free ends, and its PhysicsController performs the full stop.
    std::string text = R"({"version": 1, "objects": [
      {"name": "Level", "components": [{"type": "LevelManager"}, {"type": "PhysicsController"}]})" +
                       objects + "]}";
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(text, "test", "Test"));
  }
  fw::Scene& scene() { return *fw::Engine::instance().scene(); }
  fw::GameObject* find(const std::string& path) { return scene().find(path); }
  fw::Rigidbody* body(const std::string& path) {
    fw::GameObject* go = find(path);
    return go ? go->getComponent<fw::Rigidbody>() : nullptr;
  }
  // The path must name an existing object, since the result of find() is used directly; body()
  // instead returns null for an unknown path.
  Chain* chain(const std::string& path) { return find(path)->getComponent<Chain>(); }
  // The joints on a cell that hold it to `to` (a body path, or "" for the world).
  std::vector<fw::Joint*> jointsTo(const std::string& cell, const std::string& to) {
    // Joints are stored on one of the two bodies they connect, so the direction matters: a link
    // between C0 and C1 is found on C1 and not on C0. A non-empty `to` must name a real body,
    // because body() gives null for an unknown path, the same value that stands for the world.
    std::vector<fw::Joint*> out;
    for (fw::Joint* j : find(cell)->getComponents<fw::Joint>())
      if (j->connectedBody.get() == (to.empty() ? nullptr : body(to))) out.push_back(j);
    return out;
  }
  // Counts only the breakers that report to the given chain, whichever others the cell may carry.
  int breakers(const std::string& cell, const std::string& chainPath) {
    int n = 0;
    for (auto* b : find(cell)->getComponents<Chain::Breaker>()) n += b->parent.get() == chain(chainPath);
    return n;
  }
  int jointCount(const std::string& path) { return int(find(path)->getComponents<fw::Joint>().size()); }

  // Two chains of two cells side by side; B's green end (None) lies `gap` to the right of A's
  // red end (None).
  std::string twoFreeEnds(float gap) {
    // A1 sits at (0, -0.4) and B0 at B's own origin, (gap, -0.4), so the free ends are exactly
    // `gap` apart. The outer ends are fixed and gravity is off, which keeps weight out of the
    // test.
    auto cells = [](const char* p) {
      return std::string(R"([{"name": ")") + p + R"(0", "components": [{"type": "Rigidbody", "gravityScale": 0}, {"type": "BoxCollider", "size": [0.1, 0.4]}]},
                   {"name": ")" + p + R"(1", "position": [0, -0.4], "components": [{"type": "Rigidbody", "gravityScale": 0}, {"type": "BoxCollider", "size": [0.1, 0.4]}]}])";
    };
    return R"(,
      {"name": "A", "components": [{"type": "Chain", "greenType": "Fixed", "redType": "None"}], "children": )" +
           cells("A") + R"(},
      {"name": "B", "position": [)" + std::to_string(gap) + R"(, -0.4], "components": [{"type": "Chain", "greenType": "None", "redType": "Fixed"}], "children": )" +
           cells("B") + "}";
  }
};

TEST_F(ChainTest, CellsAreTheChildrenWithBodiesHingedEachToTheOneBefore) {
  load(fallwise::leveltest::fixtureObjects("chain"));
  Chain* rope = chain("Rope");
  EXPECT_FALSE(find("Rope/GreenDot"));
  EXPECT_FALSE(find("Rope/RedDot"));
  // Green is the first cell in child order and red the last; the end tests below rely on this.
  EXPECT_EQ(rope->greenCell.get(), find("Rope/C0"));
  EXPECT_EQ(rope->redCell.get(), find("Rope/C2"));
  EXPECT_TRUE(find("Rope")->getComponent<PhysDestructor>());
  for (const char* c : {"Rope/C0", "Rope/C1", "Rope/C2"}) {
    EXPECT_FLOAT_EQ(body(c)->mass, 0.5f) << c;
    EXPECT_TRUE(find(c)->getComponent<GraviObject>()) << c;
  }
  // A child without a body is no cell, but follows gravity all the same.
  EXPECT_EQ(jointCount("Rope/Label"), 0);
  EXPECT_TRUE(find("Rope/Label")->getComponent<GraviObject>());

  // The first cell is absent from the table because a link's joint lives on the later cell and
  // points back to the one before it.
  struct Link {
    const char* cell;
    const char* to;
  } links[] = {{"Rope/C1", "Rope/C0"}, {"Rope/C2", "Rope/C1"}};
  for (const Link& l : links) {
    auto js = jointsTo(l.cell, l.to);
    ASSERT_EQ(js.size(), 1u) << l.cell;
    auto* hinge = dynamic_cast<fw::HingeJoint*>(js[0]);
    ASSERT_TRUE(hinge) << l.cell;
    EXPECT_EQ(hinge->anchor, fw::Vec2(0, 0.2f)) << l.cell;
    EXPECT_FLOAT_EQ(hinge->breakForce, 100000) << l.cell;
  }
}

TEST_F(ChainTest, EachConnectTypeAttachesItsEnd) {
  // Tail wakes before Rope (its request waits for Rope's set-up); Swing wakes after it.
  load(fallwise::leveltest::fixtureObjects("chain"));
  // When one chain asks for another's end, the joint goes on the asked chain's cell and takes that
  // chain's strength and breaker. Tail's hinge therefore sits on Rope/C2 and breaks as part of
  // Rope. A break force of 0 marks a joint that does not break.
  struct End {
    const char* what;
    const char* cell;  // where the joint lives
    const char* to;    // its connected body ("" = the world)
    bool hinge;        // else fixed
    const char* breakerOf;
    float breakForce;
  } ends[] = {
      {"Fixed, no body: to the world", "Rope/C0", "", false, "Rope", 100000},
      {"Hinge to a body", "Rope/C2", "Weight", true, "Rope", 100000},
      {"Hinge to a body, unbreakable chain", "Swing/S0", "Beam", true, "Swing", 0},
      {"ChainRed: on the asked chain's red cell, its strength", "Rope/C2", "Tail/T0", true, "Rope", 100000},
      {"ChainGreen: on the asked chain's green cell", "Rope/C0", "Swing/S0", true, "Rope", 100000},
  };
  for (const End& e : ends) {
    auto js = jointsTo(e.cell, e.to);
    ASSERT_EQ(js.size(), 1u) << e.what;
    EXPECT_EQ(dynamic_cast<fw::HingeJoint*>(js[0]) != nullptr, e.hinge) << e.what;
    EXPECT_EQ(dynamic_cast<fw::FixedJoint*>(js[0]) != nullptr, !e.hinge) << e.what;
    EXPECT_FLOAT_EQ(js[0]->breakForce, e.breakForce) << e.what;
    // At least one, not exactly one: Rope/C2 holds its link to C1, the weight's hinge and the
    // tail's hinge, all belonging to the same chain.
    EXPECT_GE(breakers(e.cell, e.breakerOf), 1) << e.what;
  }
  // None: Tail's red end is registered as free and holds nothing of its own.
  EXPECT_EQ(jointCount("Tail/T1"), 1);
  auto& pool = Chain::freeChains(scene());
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].get(), find("Tail/T1"));

  // Everything hangs together under gravity.
  fw::Vec3 weight = find("Weight")->transform().position();
  frames(120);
  EXPECT_NEAR(fw::Vec3::distance(find("Weight")->transform().position(), weight), 0, 0.1f);
  EXPECT_NEAR(find("Rope/C0")->transform().position().y, 0, 0.02f);
}

TEST_F(ChainTest, FreeEndsAtTheSameSpotAreJoinedForGood) {
  struct Case {
    // Ends join by distance, not only at an identical position; 0.3 still counts as the same spot
    // and 0.32 no longer does.
    float gap;
    bool joined;
  } cases[] = {{0, true}, {0.3f, true}, {0.32f, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    load(twoFreeEnds(c.gap));
    // A comes first in the scene and registers its end first, so B finds it there and the joint is
    // made on B's cell.
    auto js = jointsTo("B/B0", "A/A1");
    ASSERT_EQ(js.size(), c.joined ? 1u : 0u);
    if (c.joined) {
      EXPECT_FLOAT_EQ(js[0]->breakForce, 0);
      EXPECT_TRUE(dynamic_cast<fw::HingeJoint*>(js[0]));
      EXPECT_EQ(find("B/B0")->getComponents<Chain::Breaker>().size(), 0u) << "nobody to tell";
    }
    // A joined end stays in the pool, so both ends are listed whether or not they met, and a later
    // chain could still join either.
    EXPECT_EQ(Chain::freeChains(scene()).size(), 2u);
  }
}

TEST_F(ChainTest, TheFirstFreeEndRegisteredWinsAndTheLevelManagerClearsThePool) {
  std::string three;
  // With a single cell per chain, that cell is both the green and the red end. The three cells lie
  // on the same spot, so R could reach either P or Q, and only the order of registration decides.
  for (const char* n : {"P", "Q", "R"})
    three += std::string(R"(,{"name": ")") + n + R"(", "components": [{"type": "Chain", "greenType": "None", "redType": "Fixed"}],
        "children": [{"name": "c", "components": [{"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 0.1}]}]})";
  load(three);
  EXPECT_EQ(jointsTo("P/c", "").size(), 1u);  // only its own red end
  EXPECT_EQ(jointsTo("Q/c", "P/c").size(), 1u);
  EXPECT_EQ(jointsTo("R/c", "P/c").size(), 1u);
  EXPECT_EQ(jointsTo("R/c", "Q/c").size(), 0u);
  EXPECT_EQ(Chain::freeChains(scene()).size(), 3u);

  // Destruction takes effect during the next frame, so the pool is checked after one has run.
  fw::destroy(find("Level"));
  frames(1);
  EXPECT_TRUE(Chain::freeChains(scene()).empty());
}

TEST_F(ChainTest, ARedEndHungOnItsOwnGreenEndClosesALoop) {
  // Ring names itself as the chain to hang on. The closing joint follows the same rule as between
  // two chains: it sits on the asked green cell, a, and points to the red cell, c, which completes
  // the triangle with the links b to a and c to b.
  load(R"(,{"name": "Ring", "components": [{"type": "Chain", "greenType": "None", "redType": "ChainGreen", "connectRed": {"ref": "Ring"}}],
    "children": [{"name": "a", "components": [{"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 0.1}]},
                 {"name": "b", "position": [0.3, 0], "components": [{"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 0.1}]},
                 {"name": "c", "position": [0.15, 0.3], "components": [{"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 0.1}]}]})");
  EXPECT_EQ(jointsTo("Ring/a", "Ring/c").size(), 1u);
  EXPECT_EQ(jointsTo("Ring/b", "Ring/a").size(), 1u);
  EXPECT_EQ(jointsTo("Ring/c", "Ring/b").size(), 1u);
}

TEST_F(ChainTest, OneLinkPastItsBreakForceDropsTheWholeChainOnce) {
  // The weight hangs on the rope's red end and pulls about 20 N; the tail hangs on it too.
  struct Case {
    float breakForce;
    bool breaks;
  } cases[] = {{5, true}, {100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breakForce);
    std::string objs = fallwise::leveltest::fixtureObjects("chain");
    // The first "100000" in the fixture text must be Rope's break force, and 6 is the length of
    // that number. If the text did not contain it, replace() would throw, so the test could not
    // pass by accident.
    size_t at = objs.find("100000");
    objs.replace(at, 6, std::to_string(c.breakForce));
    // Recent log lines outlive a scene, and without this the second case would also count the
    // first case's report.
    fw::Log::clearRecent();
    load(objs);
    frames(60);
    Chain* rope = chain("Rope");
    EXPECT_EQ(rope->broken, c.breaks);
    int reports = 0;
    for (const std::string& l : fw::Log::recent()) reports += l == "chain Rope broke";
    EXPECT_EQ(reports, c.breaks ? 1 : 0);
    for (const char* cell : {"Rope/C0", "Rope/C1", "Rope/Label", "Rope/C2"}) {
      // Label has no body and so no joints to lose, but it must change layer together with the
      // cells.
      if (find(cell)->getComponent<fw::Rigidbody>()) {
        EXPECT_EQ(jointCount(cell) == 0, c.breaks) << cell;
      }
      EXPECT_EQ(find(cell)->layerName() == "Stars", c.breaks) << cell;
    }
    // The tail keeps its own link and its own layer.
    EXPECT_EQ(jointsTo("Tail/T1", "Tail/T0").size(), 1u);
    EXPECT_NE(find("Tail/T0")->layerName(), "Stars");
    if (c.breaks) {
      EXPECT_LT(find("Weight")->transform().position().y, -3);
      // The broken flag is already set, so this call must neither log nor drop anything again.
      rope->jointBreak();  // a late second report changes nothing
      reports = 0;
      for (const std::string& l : fw::Log::recent()) reports += l == "chain Rope broke";
      EXPECT_EQ(reports, 1);
    }
  }
}

TEST_F(ChainTest, TheFullPhysicsStopFreezesEveryCell) {
  load(fallwise::leveltest::fixtureObjects("chain"));
  frames(30);
  find("Level")->getComponent<PhysicsController>()->stopFull();
  for (const char* cell : {"Rope/C0", "Rope/C1", "Rope/C2"}) {
    // With the joints gone, nothing but the kinematic flag keeps the cells from falling, which is
    // why both are checked before the position is compared.
    EXPECT_EQ(jointCount(cell), 0) << cell;
    EXPECT_TRUE(body(cell)->isKinematic) << cell;
  }
  fw::Vec3 c2 = find("Rope/C2")->transform().position();
  frames(60);
  EXPECT_EQ(find("Rope/C2")->transform().position(), c2);
  EXPECT_FLOAT_EQ(body("Rope/C2")->velocity().length(), 0);
}

TEST_F(ChainTest, SplitLeavesLooseCellsWhereTheyAre) {
  load(fallwise::leveltest::fixtureObjects("chain"));
  fw::Vec3 c1 = find("Rope/C1")->transform().position();
  // The split moves the cells out from under Rope before Rope goes, so C1 is afterwards found at
  // the top level under its bare name. The frame lets the destruction finish, and the 0.05
  // tolerance allows for the little the cell falls meanwhile.
  find("Rope")->sendMessage("split");
  frames(1);
  EXPECT_FALSE(find("Rope"));
  fw::GameObject* loose = find("C1");
  ASSERT_TRUE(loose);
  EXPECT_NEAR(fw::Vec3::distance(loose->transform().position(), c1), 0, 0.05f);
  EXPECT_EQ(loose->getComponents<fw::Joint>().size(), 0u);
}

}  // namespace
