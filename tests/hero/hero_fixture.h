/*
 * Writes a closed room as scene text, loads it with a chosen character and gives tests short ways
 * to reach the hero in it. The character goes into the local settings before loading, because the
 * level manager replaces the placeholder hero as the scene starts. Manager, doll and parts are
 * looked up afresh from the engine's current scene on each call, so they stay right after another
 * room is loaded. Time moves only as frames are stepped, with physics hooked into each of them.
 */
#pragma once
// Levels with the real hero templates: a closed room, a level manager with the four heroes, and
// the physics running every frame.
#include <sstream>
#include <string>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "core/physics_controller.h"
#include "hero/contact_reporters.h"
#include "hero/player_doll.h"
#include "hero/player_events.h"
#include "objects/goo.h"
#include "platform/physics/physics.h"
#include "progress/local_settings.h"
#include "test_support.h"

namespace herotest {

// The doll's body parts, by name.
inline const char* const kParts[] = {"Torso", "Head", "Helmet", "HandFront", "HandBack", "LegFront", "LegBack"};

using fallwise::LevelManager;
using fallwise::PlayerDoll;
using fallwise::PlayerEvents;
using Direction = fallwise::LevelManager::Direction;
using PlayerType = fallwise::LocalSettings::PlayerType;

// Without the manager the placeholder stays as it is, and lm(), doll() and part() give null.
struct RoomOptions {
  float width = 8, height = 6;  // inside
  fw::Vec2 hero{0, -1};
  std::string extra;            // more objects, a JSON list body (",{...},{...}")
  bool withManager = true;
};

inline RoomOptions roomAt(fw::Vec2 hero, float width = 8, float height = 6) {
  RoomOptions o;
  o.hero = hero;
  o.width = width;
  o.height = height;
  return o;
}

// Gives the short form with up to six significant digits, so 3.25 is written as 3.25 and not
// 3.250000.
inline std::string num(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

inline std::string roomScene(const RoomOptions& o) {
  auto wall = [](const char* n, float x, float y, float w, float h) {
    return std::string(R"(,{"template": "walls/Wall", "name": ")") + n + R"(", "position": [)" + num(x) + ", " +
           num(y) + R"(], "scale": [)" + num(w) + ", " + num(h) + "]}";
  };
  // Each wall is 0.5 thick and centred 0.25 beyond the inner edge. For a height of 6 the floor
  // sits at y -3.25 with its top at -3; the extra 1 in length closes the corners.
  float hw = o.width / 2, hh = o.height / 2;
  // Anchor stands first so that every later piece, the extra objects too, can begin with a comma.
  std::string s = R"({"version": 1, "objects": [{"name": "Anchor"})";
  if (o.withManager)
    s += R"(,{"name": "Level", "components": [
      {"type": "LevelManager", "playerPrefs": ["heroes/Man", "heroes/Girl", "heroes/Fat", "heroes/Captain"]},
      {"type": "PhysicsController"}]})";
  s += wall("Floor", 0, -hh - 0.25f, o.width + 1, 0.5f) + wall("Ceiling", 0, hh + 0.25f, o.width + 1, 0.5f) +
       wall("LeftWall", -hw - 0.25f, 0, 0.5f, o.height + 1) + wall("RightWall", hw + 0.25f, 0, 0.5f, o.height + 1);
  s += R"(,{"template": "heroes/Man", "name": "Hero", "position": [)" + num(o.hero.x) + ", " + num(o.hero.y) + "]}";
  s += o.extra + "]}";
  return s;
}

class HeroTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  }
  void TearDown() override {
    EngineTest::TearDown();
  }

  // Replaces the engine's scene, so pointers to a doll or part from an earlier room must be
  // fetched again.
  fw::Scene& room(PlayerType who = PlayerType::Man, const RoomOptions& o = {}) {
    fallwise::localSettings().playerType = who;
    fw::Engine::instance().setScene(fw::SceneLoader::loadText(roomScene(o), "room", "HeroRoom"));
    return *fw::Engine::instance().scene();
  }
  LevelManager* lm() const {
    fw::Scene* s = fw::Engine::instance().scene();
    return s ? fallwise::LevelSession::of(*s).manager() : nullptr;
  }
  PlayerDoll* doll() const { return lm() ? lm()->playerDoll.get() : nullptr; }
  fw::GameObject* part(const std::string& name) const {
    return doll() ? doll()->gameObject().find(name) : nullptr;
  }
  // Rounds to whole frames at 60 a second: 0.3 s runs 18.
  float seconds(float s) {
    frames(int(s * 60 + 0.5f));
    return s;
  }
  // Needs a live doll, as it does not check for null the way part() does.
  PlayerDoll::StayState posture() const {
    float g = 0;
    return doll()->stayState(g);
  }
};

}  // namespace herotest
