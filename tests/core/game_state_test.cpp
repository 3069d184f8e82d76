/*
 * Checks which GameState the global accessors hand out: a fresh one at the start of a test, and
 * the installed one for as long as its installer lives.
 */
#include "core/game_state.h"

#include <gtest/gtest.h>

namespace {

using fallwise::GameState;
using fallwise::LocalSettings;

// Each of these two writes what the other checks is not there: whichever runs second sees a
// state made fresh for it.
void expectFreshAndDirty() {
  GameState& g = fallwise::gameState();
  EXPECT_EQ(g.settings.playerType, LocalSettings::PlayerType::Man);
  EXPECT_FALSE(g.settings.levelSave);
  EXPECT_FALSE(g.settings.restartedLevel);
  EXPECT_TRUE(g.translator.store.empty());
  EXPECT_FALSE(g.comics.inited());
  EXPECT_TRUE(g.loading.sceneToLoad.empty());
  EXPECT_TRUE(g.afterPersMessage.empty());
  // The writes come after the checks above; done earlier, they would make this run fail on its own
  // values.
  g.settings.playerType = LocalSettings::PlayerType::Fat;
  g.settings.levelSave = std::make_shared<LocalSettings::LevelSave>();
  g.settings.restartedLevel = true;
  g.translator.init(R"({"play": "Play"})");
  g.comics.init("[]");
  g.loading.sceneToLoad = "LevelMenu";
  g.afterPersMessage = "LevelMenu";
}

TEST(GameStateTest, EveryTestStartsWithAFreshState) { expectFreshAndDirty(); }
TEST(GameStateTest, EveryTestStartsWithAFreshStateToo) { expectFreshAndDirty(); }

TEST(GameStateTest, InstallingPutsBackThePreviousStateAfterwards) {
  GameState* outer = &fallwise::gameState();
  {
    // Declared before its installer and so destroyed after it; the other order would leave a dead
    // state installed for a moment.
    GameState inner;
    GameState::Installed use(inner);
    // Addresses are compared, since two fresh states would look alike by value.
    EXPECT_EQ(&fallwise::gameState(), &inner);
    EXPECT_EQ(&fallwise::localSettings(), &inner.settings);
    EXPECT_EQ(&fallwise::translator(), &inner.translator);
    EXPECT_EQ(&fallwise::comicsScheduler(), &inner.comics);
  }
  EXPECT_EQ(&fallwise::gameState(), outer);
}

}  // namespace
