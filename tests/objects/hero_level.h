#pragma once
// A level with a level manager and a weightless two-part stand-in hero (torso and hand), for
// the objects that recognise the hero. The hero starts inactive; activated, it registers with
// the level manager as a real hero does.
#include <string>

#include "core/level_manager.h"
#include "core/level_session.h"
#include "hero/player_doll.h"
#include "platform/physics/physics.h"
#include "progress/local_settings.h"
#include "test_support.h"

namespace fallwise::leveltest {

inline std::string heroLevel(const std::string& objects, fw::Vec2 heroAt) {
  return R"({"version": 1, "objects": [
    {"name": "Level", "components": [{"type": "LevelManager"}]},
    {"name": "Hero", "active": false, "position": [)" + std::to_string(heroAt.x) + ", " + std::to_string(heroAt.y) + R"(],
     "components": [{"type": "PlayerDoll", "body": {"ref": "Hero/Torso"},
                     "bodyParts": [{"ref": "Hero/Torso"}, {"ref": "Hero/Hand"}]}],
     "children": [
       {"name": "Torso", "components": [{"type": "Rigidbody", "gravityScale": 0},
                                        {"type": "BoxCollider", "size": [0.5, 0.8]}]},
       {"name": "Hand", "position": [3, 0], "components": [{"type": "Rigidbody", "gravityScale": 0},
                                                         {"type": "BoxCollider", "size": [0.2, 0.2]}]}]}
    )" + objects + "]}";
}

class HeroLevelTest : public fwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fw::Engine::instance().addHook(fw::Phase::Physics, [](fw::Scene* s) { fw::physicsFrame(s); });
  }
  void TearDown() override {
    EngineTest::TearDown();
  }
  // `objects` follows the hero in the scene's object list (start it with a comma).
  void loadLevel(const std::string& objects, fw::Vec2 heroAt, fw::Vec2 gravity) {
    fw::Engine::instance().setScene(
        fw::SceneLoader::loadText(heroLevel(objects, heroAt), "test", "Test"));
    fw::PhysicsWorld::current().setGravity(gravity);
  }
  fw::GameObject* find(const std::string& path) { return fw::Engine::instance().scene()->find(path); }
  LevelManager& manager() { return *LevelSession::of(*fw::Engine::instance().scene()).manager(); }
  void publishHero() {
    find("Hero")->setActive(true);
    ASSERT_EQ(manager().player.get(), find("Hero"));
    ASSERT_TRUE(manager().playerDoll);
  }
  // Puts the object at a world point, at rest.
  void place(const std::string& path, fw::Vec3 at) {
    fw::GameObject* go = find(path);
    go->transform().setPosition(at);
    if (auto* rb = go->getComponent<fw::Rigidbody>()) rb->setVelocity({0, 0});
  }
};

}  // namespace fallwise::leveltest
