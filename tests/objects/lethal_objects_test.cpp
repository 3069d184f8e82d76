/*
 * Runs small JSON levels frame by frame to check what each hazard does to the hero, to target
 * objects and to loose bodies. A test appends its objects to a level through load(), publishes the
 * hero, drops or places something into the hazard, and lets frames pass so that the contact is
 * noticed. The outcome is read in two places: the manager's failCalled flag, and object references
 * that turn false once their object is destroyed.
 */
#include "objects/dead_space.h"

#include "hero_level.h"

namespace fallwise {
namespace {

class LethalObjectsTest : public leveltest::HeroLevelTest {
 protected:
  // The last argument is gravity, so loose bodies fall unaided: in 90 frames of 1/60 s that is
  // about 0.5 * 9.8 * 1.5 * 1.5 = 11 units, well past a hazard at y -3.
  void load(const std::string& objects) { loadLevel(objects, {0, 20}, {0, -9.8f}); }
  bool failed() { return manager().failCalled; }
};

// Starts with a comma because the text is appended to a list that already has objects in it; for
// the same reason kPit and kBox can simply be chained.
const char* kPit = R"(,
    {"name": "Pit", "position": [0, -3], "scale": [40, 1],
     "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "DeadSpace"}]})";
const char* kBox = R"(,
    {"name": "Box", "position": [6, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";

TEST_F(LethalObjectsTest, DeadSpaceRemovesAFallingBoxOnceTheHeroIsThere) {
  load(std::string(kPit) + kBox);
  publishHero();
  fw::Ref<fw::GameObject> box = find("Box");
  frames(90);
  EXPECT_FALSE(box);
  EXPECT_FALSE(failed());
}

TEST_F(LethalObjectsTest, DeadSpaceLeavesEverythingAloneBeforeTheHeroExists) {
  load(std::string(kPit) + kBox);
  fw::Ref<fw::GameObject> box = find("Box");
  frames(90);
  ASSERT_TRUE(box);
  EXPECT_LT(box->transform().position().y, -2.0f);  // it did fall in
  // Published later, the hero does not make what is already inside count.
  publishHero();
  frames(5);
  EXPECT_TRUE(box);
  EXPECT_FALSE(failed());
}

TEST_F(LethalObjectsTest, HeroPartsInDeadSpaceFailTheLevel) {
  for (const char* part : {"Hero/Torso", "Hero/Hand"}) {
    SCOPED_TRACE(part);
    // Loading again for each part starts from a level that has not failed, so a failure caused by
    // the torso cannot pass for one caused by the hand.
    load(kPit);
    publishHero();
    frames(2);
    EXPECT_FALSE(failed());
    place(part, {10, -3});
    frames(2);
    EXPECT_TRUE(failed());
    EXPECT_TRUE(find(part)) << "the hero is not swept away";
  }
}

TEST_F(LethalObjectsTest, TargetObjectInDeadSpaceFailsTheLevel) {
  load(std::string(kPit) + R"(,
    {"name": "Ball", "position": [6, 0],
     "components": [{"type": "Rigidbody"}, {"type": "CircleCollider"}, {"type": "TargetObject"}]})");
  publishHero();
  frames(90);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(find("Ball"));
}

TEST_F(LethalObjectsTest, DeadSpaceSweepsTheDebrisOfADeadHero) {
  load(kPit);
  publishHero();
  frames(2);
  fw::GameObject* hero = find("Hero");
  // Only the component is destroyed, so the hero's parts stay in the scene and the hand can still
  // be found after the next frame.
  fw::destroy(hero->getComponent<PlayerDoll>());  // the hero is gone; its parts are debris
  frames(1);
  fw::Ref<fw::GameObject> hand = find("Hero/Hand");
  place("Hero/Hand", {10, -3});
  frames(2);
  EXPECT_FALSE(hand);
  EXPECT_FALSE(failed());
}

const char* kZone = R"(,
    {"name": "Zone", "position": [10, 0], "scale": [2, 2],
     "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "DamageZone"}]})";

TEST_F(LethalObjectsTest, DamageZoneKillsTheHeroAndCanBeSwitchedOffAndOn) {
  load(kZone);
  publishHero();
  fw::GameObject* zone = find("Zone");
  EXPECT_EQ(zone->sendMessage("setZoneInactive"), 1);
  EXPECT_FALSE(zone->activeSelf());
  EXPECT_FALSE(zone->getComponent<DamageZone>()->active);
  place("Hero/Hand", {10, 0});
  frames(10);
  EXPECT_FALSE(failed());
  // On again with the hand still inside: the zone sees it enter and kills.
  EXPECT_EQ(zone->sendMessage("setZoneActive"), 1);
  EXPECT_TRUE(zone->activeSelf());
  frames(3);
  EXPECT_TRUE(failed());
  EXPECT_TRUE(find("Hero/Hand"));
}

TEST_F(LethalObjectsTest, DamageZoneSwallowsOnlyRegisteredBodiesAndOnlyWhenAsked) {
  // A box is swallowed only when both flags are set: with destroyNonPlayerObj off a GraviObject
  // falls through, and with it on a box lacking that component does too.
  struct Case {
    bool destroyNonPlayerObj;
    bool graviObject;
    bool swallowed;
  } cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.destroyNonPlayerObj << c.graviObject);
    load(std::string(R"(,
      {"name": "Zone", "position": [0, -3], "scale": [40, 1],
       "components": [{"type": "BoxCollider", "isTrigger": true},
                      {"type": "DamageZone", "destroyNonPlayerObj": )") +
         (c.destroyNonPlayerObj ? "true" : "false") + R"(}]},
      {"name": "Box", "position": [6, 0],
       "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"})" +
         (c.graviObject ? R"(, {"type": "GraviObject"})" : "") + "]}");
    publishHero();
    fw::Ref<fw::GameObject> box = find("Box");
    frames(90);
    EXPECT_EQ(!box, c.swallowed);
    if (box) {
      EXPECT_LT(box->transform().position().y, -3.6f) << "passed through";
    }
    EXPECT_FALSE(failed());
  }
}

TEST_F(LethalObjectsTest, TouchFailObjectKillsOnHeroContactOnly) {
  load(std::string(kBox) + R"(,
    {"name": "Spikes", "position": [6, -3], "scale": [3, 1],
     "components": [{"type": "BoxCollider"}, {"type": "TouchFailObject"}]})");
  publishHero();
  frames(60);  // the box lands on the spikes
  EXPECT_FALSE(failed());
  fw::GameObject* hand = find("Hero/Hand");
  // x 4.8 is over the left end of the spikes, which are centred on x 6, so the hand comes down
  // beside the resting box and touches the spikes themselves.
  place("Hero/Hand", {4.8f, -2.2f});
  hand->getComponent<fw::Rigidbody>()->setVelocity({0, -3});
  frames(30);
  EXPECT_TRUE(failed());
}

TEST_F(LethalObjectsTest, ImmortalHeroSurvivesHazards) {
  fallwise::localSettings().immortalCheat = true;
  load(std::string(kPit) + kZone);
  publishHero();
  // The torso goes into the damage zone and the hand into the pit, so one run puts the setting to
  // the test against both hazards.
  place("Hero/Torso", {10, 0});
  place("Hero/Hand", {10, -3});
  frames(5);
  EXPECT_FALSE(failed());
}

}  // namespace
}  // namespace fallwise
