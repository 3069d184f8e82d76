#include <gtest/gtest.h>

#include "bosses/boss_obj_spawn.h"
#include "objects/hero_level.h"
#include "objects/goo.h"

using fallwise::BossObjSpawn;

namespace spawntest {

// Stands in for a boss: counts the spawners that connect and keeps the last.
class SpawnListener : public fw::Component {
  FW_COMPONENT(SpawnListener)
 public:
  int connects = 0;
  fw::Ref<BossObjSpawn> spawner;
  void ConnectSpawn(BossObjSpawn* sp) {
    ++connects;
    spawner.reset(sp);
  }
};
// Registration lets the level text name this type and lets the method be reached by message name
// alone, without the sender knowing the class.
FW_REGISTER(SpawnListener, fw::Component) { t.message("ConnectSpawn", &SpawnListener::ConnectSpawn); }

}  // namespace spawntest

using spawntest::SpawnListener;

class BossObjSpawnTest : public fallwise::leveltest::HeroLevelTest {
 protected:
  void load() {
    // The marker is turned by 30 so that a clone with rotation 0 shows the turn is not copied.
    loadLevel(R"(,{"name": "Spawn", "position": [2, 1], "rotation": 30,
                   "components": [{"type": "BossObjSpawn", "obj": "objects/Goo"}]},
                  {"name": "Boss", "components": [{"type": "SpawnListener"}]})",
              {-3, 0}, {0, 0});
    spawn = find("Spawn")->getComponent<BossObjSpawn>();
    boss = find("Boss")->getComponent<SpawnListener>();
  }
  int goos() const { return int(fw::Engine::instance().scene()->findObjectsOfType<fallwise::Goo>().size()); }
  BossObjSpawn* spawn = nullptr;
  SpawnListener* boss = nullptr;
};

TEST_F(BossObjSpawnTest, WaitsForTheBossThenConnectsOnce) {
  load();
  frames(30);
  EXPECT_FALSE(spawn->connected());
  EXPECT_EQ(boss->connects, 0);
  manager().setBoss(find("Boss"));
  frames(30);
  EXPECT_TRUE(spawn->connected());
  EXPECT_EQ(boss->connects, 1);
  EXPECT_EQ(boss->spawner.get(), spawn);
  EXPECT_EQ(goos(), 0);  // connecting spawns nothing by itself
}

TEST_F(BossObjSpawnTest, WithoutABossItNeverConnectsNorSpawns) {
  load();
  // Twenty times the 30 frames that are enough once a boss is set.
  frames(600);
  EXPECT_FALSE(spawn->connected());
  EXPECT_EQ(boss->connects, 0);
  EXPECT_EQ(goos(), 0);
}

TEST_F(BossObjSpawnTest, SpawnClonesUnturnedAtTheMarkerAndHandsTheCloneToInitFun) {
  load();
  fw::GameObject* plain = spawn->spawn();
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->transform().position().x, 2);
  EXPECT_FLOAT_EQ(plain->transform().position().y, 1);
  EXPECT_FLOAT_EQ(plain->transform().rotation(), 0);
  EXPECT_FLOAT_EQ(plain->getComponent<fallwise::Goo>()->breakForce, 400);  // the template's

  std::vector<fw::GameObject*> handed;
  spawn->initFun = [&](fw::GameObject* o) { handed.push_back(o); };
  fw::GameObject* prepared = spawn->spawn();
  // Comparing whole lists also proves that initFun ran exactly once, for the very object returned.
  EXPECT_EQ(handed, std::vector<fw::GameObject*>{prepared});
  EXPECT_EQ(goos(), 2);
}
