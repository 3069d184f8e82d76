/*
 * Checks keyframe animation end to end: one JSON timeline is parsed, handed to an Animator or a
 * SkeletonAnimation on a small object tree, and played by stepping frames. Tracks then pose the
 * root and its children by path, while events reach the probe component on the root as messages,
 * and subscribers where a test adds them. Most tests call build() first, then attach a player,
 * give it the timeline and start it. The last two tests go below the players and compare a faster
 * route through advancing or posing with the plain one.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/anim/playhead.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/render/renderer.h"
#include "test_support.h"

using namespace fw;

namespace {

// Receives animation events by name.
class EventProbe : public Component {
  FW_COMPONENT(EventProbe)
 public:
  std::vector<std::string> got;
  // When set, end() jumps the Animator to 0.999 and stops it from inside the event call. The
  // Animator is then still in the middle of its own step.
  bool freezeOnEnd = false;
  void hit() { got.push_back("hit"); }
  void end() {
    got.push_back("end");
    if (freezeOnEnd)
      if (auto* a = getComponent<Animator>()) {
        a->setTime(0.999f);
        a->stop();
      }
  }
  void start0() { got.push_back("start0"); }
  // The argument becomes part of the recorded name, so an event with "arg": 7 shows up as "arg7"
  // and a lost argument cannot pass unnoticed.
  void withArg(int n) { got.push_back("arg" + std::to_string(n)); }
};

}  // namespace

FW_REGISTER(EventProbe, fw::Component) {
  // These strings are what the timeline's event names are matched against, so they have to agree
  // with the "name" entries in kTimeline.
  t.message("hit", &EventProbe::hit);
  t.message("end", &EventProbe::end);
  t.message("start0", &EventProbe::start0);
  t.message("withArg", &EventProbe::withArg);
}

namespace {

// Paths are relative to the object that carries the player, and an empty path means that object
// itself. "loop" has an event at its very start and "once" has one exactly at its length, which
// are the two places where an event is easily lost or fired twice. Colour keys appear both as an
// array and as a hex string, so both forms get parsed.
const char* kTimeline = R"({
  "default": "loop",
  "clips": {
    "loop": {"length": 1, "loop": true,
      "tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 0]], [1, [2, 4]]]},
                 {"path": "Arm", "property": "active", "keys": [[0, true], [0.5, false]]}],
      "events": [{"time": 0, "name": "start0"}, {"time": 0.5, "name": "hit"}]},
    "once": {"length": 1,
      "tracks": [{"path": "", "property": "rotation", "keys": [[0, 0], [1, 90]]},
                 {"path": "Face", "property": "color", "keys": [[0, [1, 1, 1, 1]], [1, "#ffffff00"]]},
                 {"path": "Face", "property": "sprite", "keys": [[0, "sprites/a.svg"], [0.5, "sprites/b.svg"]]}],
      "events": [{"time": 0.25, "name": "withArg", "arg": 7}, {"time": 1, "name": "end"}]}
  },
  "slots": {"Head": {"path": "Face", "attachments": {"happy": "sprites/a.svg", "sad": "sprites/b.svg"}, "default": "happy"}}
})";

class Anim : public fwtest::EngineTest {
 protected:
  // These stay null until build() has run, so a test has to call it before using any of them.
  GameObject* root = nullptr;
  GameObject* arm = nullptr;
  GameObject* face = nullptr;
  EventProbe* probe = nullptr;
  // The names Arm and Face have to match the track paths in kTimeline. Face gets a renderer
  // because the colour and sprite tracks act on one, and the probe sits on the root because the
  // players are added there.
  void build(Scene& s) {
    root = s.createObject("Root");
    arm = s.createObject("Arm", &root->transform());
    face = s.createObject("Face", &root->transform());
    face->addComponent<SpriteRenderer>();
    probe = root->addComponent<EventProbe>();
  }
  // Turns seconds into whole frames at 60 a second, rounded to the nearest: 0.6 gives 36 and 2.01
  // gives 121.
  void runSeconds(float seconds) { frames(int(seconds * 60 + 0.5f)); }
  int count(const std::string& name) const { return int(std::count(probe->got.begin(), probe->got.end(), name)); }
  TimelineAsset asset() { return TimelineAsset::fromText(kTimeline, "test.json"); }
};

}  // namespace

TEST_F(Anim, LoopingStateFiresEachEventOncePerPass) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("loop");
  // 180 frames end right about the third wrap. Hits fall at 0.5, 1.5 and 2.5 s, and the start0 of
  // a fourth pass must not be counted yet.
  runSeconds(3);
  EXPECT_EQ(count("hit"), 3);
  EXPECT_EQ(count("start0"), 3);  // passes begin at 0, 1 and 2 s
  EXPECT_EQ(probe->got.front(), "start0");
}

TEST_F(Anim, NothingMovesOrFiresAtTimeScaleZero) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("loop");
  auto* sk = root->addComponent<SkeletonAnimation>();
  sk->skeleton = asset();
  sk->setAnimation("once", false);
  // Both players are already started here, and the loop has an event at time 0. With steps of zero
  // length even that one has to wait.
  Time::setTimeScale(0);
  runSeconds(2);
  EXPECT_TRUE(probe->got.empty());
  EXPECT_EQ(a->time(), 0);
  EXPECT_EQ(sk->trackTime(), 0);
  Time::setTimeScale(1);
  sk->timeScale = 0;  // the skeleton's own time scale freezes it too
  // The Animator passes 0.5 s and fires one hit. The skeleton would have passed its withArg event
  // at 0.25 s, so a count of zero shows that it stood still.
  runSeconds(0.6f);
  EXPECT_EQ(count("hit"), 1);
  EXPECT_EQ(count("withArg"), 0);
}

TEST_F(Anim, OneShotStateEndsOnceAndPosesTheChildren) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("once");
  runSeconds(0.5f);
  EXPECT_EQ(probe->got, (std::vector<std::string>{"arg7"}));
  // Halfway between the keys 0 and 90. One frame turns the root by 1.5 degrees, so the tolerance
  // allows for being a single frame off.
  EXPECT_NEAR(root->transform().localRotation(), 45, 1.6f);
  EXPECT_EQ(face->getComponent<SpriteRenderer>()->sprite.path(), "sprites/b.svg");
  // Runs far past the end. The event at exactly 1 s must fire once and not again on later frames,
  // and the pose must rest on the last keys: 90 degrees and alpha 0.
  runSeconds(2);
  EXPECT_EQ(count("end"), 1);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FLOAT_EQ(root->transform().localRotation(), 90);
  EXPECT_NEAR(face->getComponent<SpriteRenderer>()->color.a, 0, 1e-5f);
}

TEST_F(Anim, EventHandlerCanFreezeTheAnimationNearItsEnd) {
  Scene& s = newScene();
  build(s);
  probe->freezeOnEnd = true;
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("once");
  runSeconds(3);
  EXPECT_EQ(count("end"), 1);
  EXPECT_FALSE(a->isPlaying());
  // The time set by the handler has to survive the step that called it, rather than being
  // overwritten with the clip's end at 1. The pose follows that time too: 0.999 * 90 = 89.91
  // degrees.
  EXPECT_FLOAT_EQ(a->time(), 0.999f);
  EXPECT_NEAR(root->transform().localRotation(), 89.91f, 0.01f);
}

TEST_F(Anim, TracksDrivePositionAndActiveFlagsByPath) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("loop");
  // No frame is stepped in this test, so setTime itself has to pose the objects. Position is
  // interpolated, a quarter of the way to (2, 4) being (0.5, 1), while the active flag holds its
  // key's value until the next key at 0.5.
  a->setTime(0.25f);
  EXPECT_EQ(arm->transform().localPosition(), (Vec3{0.5f, 1, 0}));
  EXPECT_TRUE(arm->activeSelf());
  a->setTime(0.75f);
  EXPECT_FALSE(arm->activeSelf());
  EXPECT_TRUE(probe->got.empty());  // jumps fire nothing
  EXPECT_NEAR(a->normalizedTime(), 0.75f, 1e-6f);
  a->play("nope");  // unknown: stays
  EXPECT_EQ(a->currentState(), "loop");
}

TEST_F(Anim, DefaultStatePlaysByItself) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  // Called by hand once the controller is in place. It picks the timeline's "default" entry
  // without any play() call.
  a->awake();
  EXPECT_EQ(a->currentState(), "loop");
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(Anim, SkeletonEventsReachSubscribersAndMessagesOncePerPass) {
  Scene& s = newScene();
  build(s);
  auto* sk = root->addComponent<SkeletonAnimation>();
  sk->skeleton = asset();
  std::vector<std::string> heard;
  int id = sk->subscribe([&](SkeletonAnimation&, const std::string& e) { heard.push_back(e); });
  sk->setAnimation("once", false);
  runSeconds(2);
  // A subscriber gets the bare event name, while the message carries the argument, so the same
  // event reads "withArg" here and "arg7" in the probe.
  EXPECT_EQ(heard, (std::vector<std::string>{"withArg", "end"}));
  EXPECT_EQ(probe->got, (std::vector<std::string>{"arg7", "end"}));
  EXPECT_TRUE(sk->isComplete());
  sk->setAnimation("once", true);  // looping now
  // The extra hundredth gives one frame beyond 2 s, so rounding in the summed time cannot leave
  // the second end event just short. Two looping passes and the earlier single one make 3.
  runSeconds(2.01f);
  EXPECT_EQ(count("end"), 3);
  sk->unsubscribe(id);
  heard.clear();
  // A further second of the loop holds both of the clip's events, so silence here can only come
  // from the unsubscribe.
  runSeconds(1);
  EXPECT_TRUE(heard.empty());
}

TEST_F(Anim, SubscriberMayRestartTheAnimationFromAnEvent) {
  Scene& s = newScene();
  build(s);
  auto* sk = root->addComponent<SkeletonAnimation>();
  sk->skeleton = asset();
  sk->subscribe([](SkeletonAnimation& a, const std::string& e) {
    // Replaces the animation while the old one is still delivering its final event. Finishing the
    // old one afterwards must not undo the new choice.
    if (e == "end") a.setAnimation("loop", true);
  });
  sk->setAnimation("once", false);
  runSeconds(1.2f);
  EXPECT_EQ(sk->currentAnimation(), "loop");
  // "once" ends at 1 s of the 1.2 s run, which leaves the loop at about 0.2 s. A larger value
  // would mean that time from the old animation was carried over.
  EXPECT_LT(sk->trackTime(), 0.5f);
}

TEST_F(Anim, SlotsSwapAttachments) {
  Scene& s = newScene();
  build(s);
  GameObject* eyes = s.createObject("Eyes", &root->transform());
  GameObject* open = s.createObject("open", &eyes->transform());
  GameObject* shut = s.createObject("shut", &eyes->transform());
  // Leaves "open" as the only active child of Eyes, which is why the slot reports it as its
  // attachment below.
  shut->setActive(false);
  auto* sk = root->addComponent<SkeletonAnimation>();
  sk->skeleton = asset();
  // Comes after the skeleton and the children are set up, and puts the Head slot on its default,
  // "happy".
  sk->awake();
  // Table slot: sprites by attachment name.
  ASSERT_NE(sk->findSlot("Head"), nullptr);
  EXPECT_EQ(face->getComponent<SpriteRenderer>()->sprite.path(), "sprites/a.svg");
  EXPECT_TRUE(sk->setAttachment("Head", "sad"));
  EXPECT_EQ(face->getComponent<SpriteRenderer>()->sprite.path(), "sprites/b.svg");
  EXPECT_EQ(sk->findSlot("Head")->attachment(), "sad");
  // Child slot: one child shown at a time.
  EXPECT_EQ(sk->findSlot("Eyes")->attachment(), "open");
  EXPECT_TRUE(sk->setAttachment("Eyes", "shut"));
  EXPECT_FALSE(open->activeSelf());
  EXPECT_TRUE(shut->activeSelf());
  // An attachment that the slot lacks and a slot that does not exist are both answered with false,
  // not with an exception.
  EXPECT_FALSE(sk->setAttachment("Eyes", "winking"));
  EXPECT_FALSE(sk->setAttachment("Tail", "x"));
  EXPECT_EQ(sk->findSlot("Tail"), nullptr);
}

TEST_F(Anim, MalformedTimelinesFailWithTheFileName) {
  // In order: cut-off JSON, a negative length, an unknown property, an event that has only a name,
  // and a default that names no clip.
  const char* bad[] = {
      "{",
      R"({"clips": {"a": {"length": -1}}})",
      R"({"clips": {"a": {"tracks": [{"path": "x", "property": "wobble", "keys": []}]}}})",
      R"({"clips": {"a": {"events": [{"name": "x"}]}}})",
      R"({"default": "missing", "clips": {}})",
  };
  for (const char* text : bad) {
    try {
      TimelineAsset::fromText(text, "anim/broken.json");
      // Reached only if nothing was thrown. ADD_FAILURE does not leave the test, so the remaining
      // texts are still tried.
      ADD_FAILURE() << "accepted " << text;
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find("anim/broken.json"), std::string::npos) << e.what();
    }
  }
}

// What the tracks act on is looked up once, yet every change to the tree or to the track's
// object shows in the next frame: a renamed, replaced or re-dressed target.
TEST_F(Anim, TracksFollowTheirTargetsThroughTreeChanges) {
  Scene& s = newScene();
  build(s);
  auto* a = root->addComponent<Animator>();
  a->controller = asset();
  a->play("once");
  runSeconds(0.1f);
  SpriteRenderer* first = face->getComponent<SpriteRenderer>();
  // Copied out now because the renderer is destroyed below. After 6 frames alpha is near 0.9, and
  // after 12 it is near 0.8, so the replacement must end up lower.
  float alpha = first->color.a;
  EXPECT_LT(alpha, 1);
  // A new renderer replaces the old one on the same object.
  s.destroy(first);
  auto* second = face->addComponent<SpriteRenderer>();
  runSeconds(0.1f);
  EXPECT_LT(second->color.a, alpha);
  // Another object takes the name; the old one keeps its last colour.
  face->setName("Old");
  GameObject* other = s.createObject("Face", &root->transform());
  auto* third = other->addComponent<SpriteRenderer>();
  // The clip goes on fading, so an unchanged alpha means this renderer is no longer driven.
  float kept = second->color.a;
  runSeconds(0.1f);
  EXPECT_EQ(second->color.a, kept);
  EXPECT_LT(third->color.a, 1);
  // Moved out from under the animated object: no longer its target.
  other->transform().setParent(nullptr);
  kept = third->color.a;
  runSeconds(0.1f);
  EXPECT_EQ(third->color.a, kept);
}

// A clip without events is moved on without the event walk: the time, the pass flag and the end
// come out to the bit as the walk gives them, through wraps, ends and a zero-length loop.
TEST(AnimPlayhead, TimeAloneMatchesTheEventWalk) {
  struct Case {
    float length;
    bool loop;
    float time;
    float dt;
  };
  // Between them the cases wrap once, wrap many times in one step (0.1 + 7.3 over a length of 0.3
  // is 24 wraps), run past an end, start on an end, loop over no length and step by zero.
  const Case cases[] = {{1, true, 0.99f, 1.0f / 60}, {0.45f, true, 0.44f, 0.9f},  {2.4f, true, 0, 1.0f / 60},
                        {1, false, 0.99f, 0.05f},    {1, false, 1, 1.0f / 60},    {0, true, 0, 1.0f / 60},
                        {0.3f, true, 0.1f, 7.3f},    {1, true, 0.5f, 0},          {1, false, 0.2f, 1.0f / 30}};
  for (const Case& c : cases) {
    TimelineClip clip;
    clip.length = c.length;
    float walkTime = c.time, aloneTime = c.time;
    bool walkStart = true, aloneStart = true;
    bool walkMore = anim::advanceClip(clip, c.loop, walkTime, walkStart, c.dt, [](const TimelineEvent&) { return true; });
    bool aloneMore = anim::advanceClipTime(clip, c.loop, aloneTime, aloneStart, c.dt);
    SCOPED_TRACE(testing::Message() << c.length << (c.loop ? " loop " : " once ") << c.time << " + " << c.dt);
    // Comparing bits is stricter than comparing floats, where 0 and -0 count as equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(walkTime), std::bit_cast<uint32_t>(aloneTime));
    EXPECT_EQ(walkStart, aloneStart);
    EXPECT_EQ(walkMore, aloneMore);
  }
}

// Posing with kept targets starts each key search where the last one ended; going back in time
// (a loop's wrap, setTime) and landing on keys exactly must pose as a fresh search does.
TEST_F(Anim, KeptTargetsPoseAsAFreshSearchForwardAndBack) {
  // Position has two keys at 0.25, which makes a jump, and the active track starts only at 0.1, so
  // times before its first key are tried as well.
  const char* text = R"({"clips": {"c": {"length": 1, "loop": true, "tracks": [
      {"path": "Arm", "property": "position", "keys": [[0, [0, 0]], [0.25, [1, 2]], [0.25, [3, 1]], [0.5, [2, 2]], [1, [0, 5]]]},
      {"path": "Face", "property": "sprite", "keys": [[0, "sprites/a.svg"], [0.3, "sprites/b.svg"], [0.6, "sprites/c.svg"]]},
      {"path": "Arm", "property": "active", "keys": [[0.1, false], [0.7, true]]}]}}})";
  TimelineAsset a = TimelineAsset::fromText(text, "keys.json");
  // Refers into the asset's timeline, so the asset has to outlive it.
  const TimelineClip& clip = *a.timeline->find("c");
  Scene& s = newScene();
  build(s);
  GameObject* fresh = s.createObject("Fresh");
  GameObject* freshArm = s.createObject("Arm", &fresh->transform());
  GameObject* freshFace = s.createObject("Face", &fresh->transform());
  freshFace->addComponent<SpriteRenderer>();
  // Lives across the whole loop below, so each pose starts from the search positions left by the
  // one before.
  TrackTargets kept;
  // Rises to the end, drops back, then jumps about. Many of the times sit exactly on keys,
  // including the doubled one at 0.25.
  for (float t : {0.0f, 0.05f, 0.25f, 0.26f, 0.5f, 0.9f, 1.0f, 0.1f, 0.2f, 0.7f, 0.25f, 0.0f, 0.6f, 0.3f}) {
    Timeline::apply(*root, clip, t, &kept);
    Timeline::apply(*fresh, clip, t);
    SCOPED_TRACE(t);
    EXPECT_EQ(arm->transform().localPosition(), freshArm->transform().localPosition());
    EXPECT_EQ(arm->activeSelf(), freshArm->activeSelf());
    EXPECT_EQ(face->getComponent<SpriteRenderer>()->sprite.path(), freshFace->getComponent<SpriteRenderer>()->sprite.path());
  }
}
