/*
 * Loads scenes in which placeholder walls, marked by WallSkinObj, meet a WallManager that swaps
 * them for pieces from its pack. The tests build the scene as JSON text from small fragments, load
 * it, and find the resulting walls by name, since a piece takes over the name of the wall it
 * replaces. They cover the choice of piece and its fallbacks, what passes from placeholder to
 * piece, walls made later, and repeatable random picks. The last test follows the blinking of an
 * animated piece for two minutes of frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/moving_platform.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/random.h"
#include "test_support.h"
#include "walls/wall_manager.h"

using namespace fallwise;

namespace {

// One template per list, so every replacement says which list it came from. The vertical and
// outlined bars have none; the lit single block offers a piece animated on its own object (the
// live "AnimRoot") beside a plain one.
const char* kPack = R"({"oneBlock": ["walls/steel/oneBlock_panel"],
    "oneBlockLight": [{"ref": "AnimRoot"}, "walls/steel/oneBlockLight_lamp"],
    "bigBlockLight": ["walls/steel/bigBlockLight_core"],
    "hBlock": ["walls/steel/hBlock_girder"],
    "OLOneBlock": ["walls/steel/OLOneBlock_frame"]})";

// Returns one scene object with a leading comma, so calls can simply be joined after an earlier
// object. The skin text goes inside the WallSkinObj braces and must hold at least one field,
// because a comma precedes it. The extra components and the children bring their own leading
// comma, as kPlatform does.
std::string wall(const std::string& name, const std::string& skin, const std::string& extra = "",
                 const std::string& children = "") {
  return R"(,{"name": ")" + name + R"(", "tag": "Wall", "position": [1, 2], "scale": [3, 0.5], "layer": "Stars",
             "components": [{"type": "BoxCollider", "size": [1, 1]}, {"type": "WallSkinObj", )" + skin + "}" +
         extra + "]" + children + "}";
}

const std::string kPlatform = R"(, {"type": "MovingPlatform", "speed": 2.5, "stayTime": 0.75, "right": 3, "wayX": 1})";

class WallManagerTest : public fwtest::EngineTest {
 protected:
  // The manager before or after the walls (walls woken first wait in the scene's queue).
  fw::Scene& load(const std::string& walls, bool managerFirst = true) {
    std::string manager = R"({"name": "Walls", "components": [{"type": "WallManager", "packs": [)" +
                          std::string(kPack) + "]}]}";
    // The live object the pack's "ref" points to. Its SkeletonAnimation sits on the object itself,
    // which is how the tests recognise this piece.
    std::string anim = R"({"name": "AnimRoot", "position": [50, 50], "components": [{"type": "SkeletonAnimation",
                          "skeleton": "anim/walls/glow.json", "animationName": "defolt"}]})";
    std::string objs = managerFirst ? manager + "," + anim + walls : anim + walls + "," + manager;
    fw::Engine::instance().setScene(
        fw::SceneLoader::loadText(R"({"version": 1, "objects": [)" + objs + "]}", "test", "Walls"));
    return *fw::Engine::instance().scene();
  }
  // An object without a TiledSprite gives an empty string. The placeholders have none, so an empty
  // result means the wall was not swapped.
  static std::string spriteOf(const fw::GameObject& go) {
    auto* s = go.getComponent<fw::TiledSprite>();
    return s ? s->sprite.path() : "";
  }
};

TEST_F(WallManagerTest, EachKindBecomesAPieceOfItsShapeOrStays) {
  // The placeholder is 3 by 0.5. The upright piece is turned by 90 degrees with its scale swapped
  // to 0.5 by 3, so it still covers 3 across and 0.5 up. A null log means that no "KIND" message
  // may appear; Unical stays as it is without one, unlike the kinds for which no piece is found.
  struct Case {
    const char* what;
    std::string skin;
    std::string sprite;  // part of the piece's art; empty: the placeholder stays
    float rotation;
    fw::Vec3 scale;
    bool animated;
    const char* log;
  } cases[] = {
      {"plain block", R"("kind": "OneBlock")", "oneBlock_panel", 0, {3, 0.5f, 1}, false, nullptr},
      {"plain bar", R"("kind": "HBlock")", "hBlock_girder", 0, {3, 0.5f, 1}, false, nullptr},
      {"lit bar falls back to the plain one", R"("kind": "HBlock", "hasLight": true)", "hBlock_girder", 0,
       {3, 0.5f, 1}, false, nullptr},
      {"lit vertical bar: a plain bar stood upright", R"("kind": "VBlock", "hasLight": true)", "hBlock_girder", 90,
       {0.5f, 3, 1}, false, nullptr},
      {"animated big block", R"("kind": "BigBlock", "hasLight": true)", "bigBlockLight_core", 0, {3, 0.5f, 1}, true,
       nullptr},
      {"outlined block", R"("kind": "OneBlock", "isOutLine": true)", "OLOneBlock_frame", 0, {3, 0.5f, 1}, false,
       nullptr},
      {"outlined bar: no list", R"("kind": "HBlock", "isOutLine": true)", "", 0, {3, 0.5f, 1}, false,
       "KIND HBlock, LIGHT False"},
      {"plain vertical bar: no list", R"("kind": "VBlock")", "", 0, {3, 0.5f, 1}, false, "KIND VBlock, LIGHT False"},
      {"plain big block: empty list", R"("kind": "BigBlock")", "", 0, {3, 0.5f, 1}, false, "KIND BigBlock, LIGHT False"},
      {"unical", R"("kind": "Unical", "hasLight": true)", "", 0, {3, 0.5f, 1}, false, nullptr},
  };
  for (bool managerFirst : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (managerFirst ? ", manager first" : ", walls first"));
      // Without this a "KIND" message from an earlier case would still be found and decide the log
      // checks below.
      fw::Log::clearRecent();
      fw::Scene& s = load(wall("W", c.skin), managerFirst);
      frames(1);
      std::vector<fw::GameObject*> found;
      for (fw::Transform* r : s.roots())
        if (r->gameObject().isAlive() && r->gameObject().name() == "W") found.push_back(&r->gameObject());
      // Two would mean that the placeholder outlived its piece, none that the wall was lost.
      ASSERT_EQ(found.size(), 1u) << "replaced exactly once";
      fw::GameObject& w = *found[0];
      EXPECT_EQ(w.getComponent<WallSkinObj>(), nullptr) << "the marker is gone";
      EXPECT_EQ(w.layerName(), "Stars");
      EXPECT_TRUE(w.compareTag("Wall"));
      EXPECT_EQ(w.transform().position(), fw::Vec3(1, 2, 0));
      EXPECT_FLOAT_EQ(w.transform().localRotation(), c.rotation);
      EXPECT_EQ(w.transform().localScale(), c.scale);
      if (c.sprite.empty()) EXPECT_EQ(spriteOf(w), "") << "the placeholder itself";
      else EXPECT_NE(spriteOf(w).find(c.sprite), std::string::npos) << spriteOf(w);
      auto* box = w.getComponent<fw::BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->size, fw::Vec2(1, 1)) << "the collider is the placeholder's";
      WallManager* m = WallManager::of(s);
      ASSERT_NE(m, nullptr);
      // Only pieces with an animation are registered for blinking; here that is the lit big block
      // alone.
      EXPECT_EQ(m->animWalls.size(), c.animated ? 1u : 0u);
      if (c.log) EXPECT_TRUE(fw::Log::contains(c.log));
      else EXPECT_FALSE(fw::Log::contains("KIND"));
    }
  }
}

TEST_F(WallManagerTest, UnicalKeepsItsObjectAndStartsItsAnimationAndPlatform) {
  // The face starts on "blink" without looping, so the idle animation and the loop flag checked
  // below can only come from the manager.
  fw::Scene& s = load(wall("U", R"("kind": "Unical")", kPlatform,
                           R"(, "children": [{"name": "Face", "components": [{"type": "SkeletonAnimation",
                               "skeleton": "anim/walls/glow.json", "animationName": "blink", "loop": false}]}])"));
  fw::GameObject* u = s.find("U");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getComponent<WallSkinObj>(), nullptr);
  auto* anim = u->find("Face")->getComponent<fw::SkeletonAnimation>();
  ASSERT_EQ(WallManager::of(s)->animWalls.size(), 1u);
  EXPECT_EQ(anim->currentAnimation(), "defolt");
  EXPECT_TRUE(anim->loop);
  EXPECT_TRUE(u->getComponent<MovingPlatform>()->active);
}

TEST_F(WallManagerTest, APlatformIsHandedOnToAPieceThatIsNotAnimatedOnItsOwnObject) {
  std::string walls;
  // The list for lit single blocks holds an animated and a plain piece. Twelve walls make a lucky
  // pass unlikely: with even picks, all of them would be plain by chance once in 4096 runs.
  for (int i = 0; i < 12; ++i) walls += wall("P" + std::to_string(i), R"("kind": "OneBlock", "hasLight": true)", kPlatform);
  walls += wall("O", R"("kind": "OneBlock", "isOutLine": true)", kPlatform);
  fw::Scene& s = load(walls);
  for (int i = 0; i < 12; ++i) {
    fw::GameObject* p = s.find("P" + std::to_string(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getComponent<fw::SkeletonAnimation>(), nullptr) << "never the animated piece";
    EXPECT_NE(spriteOf(*p).find("oneBlockLight_lamp"), std::string::npos);
    auto* mp = p->getComponent<MovingPlatform>();
    ASSERT_NE(mp, nullptr) << "handed on";
    // The values are those of kPlatform, so the piece got the wall's own settings and not a fresh
    // component's defaults.
    EXPECT_FLOAT_EQ(mp->speed, 2.5f);
    EXPECT_FLOAT_EQ(mp->stayTime, 0.75f);
    EXPECT_EQ(mp->right, 3);
    EXPECT_TRUE(mp->active) << "and started";
    // The way starts at the wall's position, so the piece must already stand there when its
    // platform is started.
    EXPECT_EQ(mp->minPos, fw::Vec3(1, 2, 0));
  }
  // An outlined piece without animation gets no platform.
  EXPECT_EQ(s.find("O")->getComponent<MovingPlatform>(), nullptr);
}

TEST_F(WallManagerTest, AWallMadeAfterTheManagerIsReplacedAtOnce) {
  fw::Scene& s = load("");
  fw::GameObject* go = s.createObject("Late");
  // The collider has to come first: adding the marker replaces the object on the spot, and the
  // piece takes its collider from the placeholder.
  go->addComponent<fw::BoxCollider>();
  go->addComponent<WallSkinObj>();  // wakes as it is added: a plain single block
  // The old object can still be asked whether it is alive, but the wall is now another object,
  // which find() must return under the same name.
  EXPECT_FALSE(go->isAlive());
  fw::GameObject* late = s.find("Late");
  ASSERT_NE(late, nullptr);
  EXPECT_NE(spriteOf(*late).find("oneBlock_panel"), std::string::npos);
}

TEST_F(WallManagerTest, TheSameSeedGivesTheSamePiecesAndLeavesTheGameSequenceAlone) {
  // Gives one letter per wall, 'a' for the animated piece and '.' for the plain one, followed by
  // the next value of the game's random sequence. The seed is set before loading because the
  // pieces are picked while the scene loads.
  auto pieces = [&](uint64_t seed) {
    fw::Random::seed(seed);
    std::string walls;
    for (int i = 0; i < 16; ++i) walls += wall("L" + std::to_string(i), R"("kind": "OneBlock", "hasLight": true)");
    fw::Scene& s = load(walls);
    std::string out;
    for (int i = 0; i < 16; ++i) out += s.find("L" + std::to_string(i))->getComponent<fw::SkeletonAnimation>() ? 'a' : '.';
    out += std::to_string(fw::Random::value());
    return out;
  };
  std::string a = pieces(7), b = pieces(7);
  EXPECT_EQ(a, b);
  fw::Random::seed(7);
  // Past the 16 letters stands the value drawn after loading. It must equal the first draw after a
  // fresh seed, so the picks depend on the seed without taking numbers from the game's sequence.
  EXPECT_EQ(a.substr(16), std::to_string(fw::Random::value())) << "the game's own draws are untouched";
  // Both pieces must turn up, or equal strings would say nothing about the picks.
  EXPECT_NE(a.find('a'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos);
}

// The real animated piece: blinks come one at a time, 2 to 5 s after the last one ended.
TEST_F(WallManagerTest, BlinksFollowEachOtherTwoToFiveSecondsApart) {
  fw::Scene& s = load(wall("B", R"("kind": "BigBlock", "hasLight": true)"));
  auto* anim = s.find("B")->find("Face")->getComponent<fw::SkeletonAnimation>();
  ASSERT_NE(anim, nullptr);
  const float blinkLength = 0.5f, frame = 1.0f / 60;
  std::vector<float> starts;
  float lastEnd = 0;  // the first pause counts from the registration
  std::string was = anim->currentAnimation();
  EXPECT_EQ(was, "defolt");
  // 7200 frames, or 120 s at 60 frames a second.
  for (int i = 0; i < 60 * 120; ++i) {
    frames(1);
    float now = float(i + 1) * frame;
    const std::string& cur = anim->currentAnimation();
    // Only the change into "blink" counts as a start; the further frames of the same blink are
    // passed over.
    if (cur == "blink" && was != "blink") {
      float pause = now - lastEnd;
      // Changes are seen once per frame, so both limits get two frames, about 0.03 s, of slack.
      EXPECT_GE(pause, 2.0f - 2 * frame) << "blink " << starts.size();
      EXPECT_LE(pause, 5.0f + 2 * frame) << "blink " << starts.size();
      starts.push_back(now);
    }
    if (cur == "defolt" && was == "blink") {
      EXPECT_NEAR(now - starts.back(), blinkLength, 2 * frame) << "back to idle when the blink ends";
      lastEnd = now;
    }
    // Updated last, since both checks above compare with the frame before. It is a copy, as it
    // must outlast the next frame.
    was = cur;
  }
  // One round lasts 2.5 to 5.5 s, the pause plus the 0.5 s blink, so 120 s hold about 21 to 48 of
  // them. Stopping here on too few also guarantees gaps to measure below.
  ASSERT_GE(starts.size(), 20u);
  EXPECT_LE(starts.size(), 50u);
  float minGap = 1e9f, maxGap = 0;
  for (size_t i = 1; i < starts.size(); ++i) {
    minGap = std::min(minGap, starts[i] - starts[i - 1]);
    maxGap = std::max(maxGap, starts[i] - starts[i - 1]);
  }
  // Gaps run from start to start, so each includes the same blink length and the difference is
  // that of the pauses alone, which can be up to 3 s.
  EXPECT_GT(maxGap - minGap, 1.0f) << "pauses are drawn, not fixed";
}

}  // namespace
