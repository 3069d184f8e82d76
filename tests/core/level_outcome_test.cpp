/*
 * Plays out how a level ends or is left: reaching the exit, dying, pausing, restarting and moving
 * on to the next scene. A win or a death is noted at once, but what follows it waits for a delay
 * in game time, so the tests call the level manager, step some frames and look both before and
 * after the delay. What must outlive the level is held in the game state: open levels, the
 * checkpoint, the restart mark and the scene to load. Messages sent to the level's object by name
 * stand in for button presses.
 */
#include "core/game_state.h"
#include "progress/content_assets.h"
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/level_fixture.h"
#include "progress/saver_boss.h"
#include "platform/storage/kv_store.h"
#include "platform/time/time.h"

using namespace coretest;
using fallwise::LocalSettings;

namespace {

// A level's state saver that only counts its saves.
class SaverStandIn : public fallwise::SaverBoss {
  FW_COMPONENT(SaverStandIn)
 public:
  int saves = 0;
  void saveState() override { ++saves; }
  void loadState() override {}
  const char* saverName() const override { return "standIn"; }
};

}  // namespace

FW_REGISTER(SaverStandIn, fallwise::SaverBoss) {}

class LevelOutcomeTest : public LevelTest {
 protected:
  // Starts a level with a hero and steps one frame so that he is in place. A failed ASSERT in here
  // ends only this helper, and the calling test carries on.
  void heroLevel(const std::string& scene = "LevelsProduction/L3") {
    LevelOptions o;
    o.withHero = true;
    o.sceneName = scene;
    level3(o);
    frames(1);
    ASSERT_NE(hero(), nullptr);
  }
};

TEST_F(LevelOutcomeTest, OneWinHoweverOftenTheExitFires) {
  heroLevel();
  // A checkpoint and a restart mark are set first, so that the win can be seen to clear them.
  fallwise::localSettings().levelSave = std::make_shared<LocalSettings::LevelSave>();
  fallwise::localSettings().restartedLevel = true;
  lm->ballInTarget();
  frames(10);
  lm->ballInTarget();
  EXPECT_TRUE(lm->finishCalled);
  // Until the delay ends the level still counts as played.
  EXPECT_FALSE(lm->isGameEnded());
  EXPECT_FALSE(lm->succMenu->activeSelf());
  EXPECT_TRUE(pc->isActive());

  // This makes 65 frames since the first call, past the delay of about a second, but only 55 since
  // the second. Had the second call restarted the delay, the win would not be there yet.
  frames(55);
  lm->ballInTarget();
  EXPECT_TRUE(lm->winCalled);
  EXPECT_TRUE(lm->isGameEnded());
  EXPECT_TRUE(lm->succMenu->activeSelf());
  EXPECT_FALSE(lm->levelUI->activeSelf());
  EXPECT_FALSE(pc->isActive());
  EXPECT_TRUE(fallwise::localSettings().allowLevel(0, 4));
  EXPECT_FALSE(fallwise::localSettings().levelSave);
  EXPECT_FALSE(fallwise::localSettings().restartedLevel);
  // Two more seconds give a repeated win time to show up before the report is counted.
  frames(120);
  EXPECT_EQ(count("STAT FINISH 3"), 1);
}

TEST_F(LevelOutcomeTest, WinWithoutTheWinMenuGoesStraightOn) {
  heroLevel();
  lm->useSuccMenu = false;
  lm->ballInTarget();
  // Held through references because the win replaces the scene and destroys the level. A reference
  // then tests false, while the plain lm pointer must not be used again. This local hides the
  // fixture's own level member.
  fw::Ref<LevelManager> level(lm);
  fw::Ref<fw::GameObject> winMenu(lm->succMenu.get());
  // 59 frames fall just short of a second and the 6 that follow go past it, which pins the delay
  // from both sides.
  frames(59);
  EXPECT_FALSE(lm->winCalled);
  frames(6);
  // No win menu: the level went straight on through the loading screen.
  EXPECT_FALSE(level);
  EXPECT_FALSE(winMenu && winMenu->activeSelf());
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelsProduction/L4");
}

TEST_F(LevelOutcomeTest, PausingDuringTheWinDelayHoldsIt) {
  heroLevel();
  lm->ballInTarget();
  lm->pause();
  // Pausing sets the time scale to 0 and the delay counts game time, so these 200 frames, over
  // three seconds of play otherwise, add nothing to it.
  frames(200);
  EXPECT_FALSE(lm->winCalled);
  lm->pause();
  frames(65);
  EXPECT_TRUE(lm->winCalled);
}

TEST_F(LevelOutcomeTest, FailShowsTheCharacterMenuAfterThreeQuartersOfASecond) {
  heroLevel();
  ASSERT_NE(lm->playerEvents.get(), nullptr);
  lm->ballDamage();
  // A second hit while already dead must not report another failure; the count at the end stays at
  // 1.
  lm->ballDamage();
  EXPECT_TRUE(lm->failCalled);
  EXPECT_TRUE(lm->ballDamaged);
  // Unlike a win, a death ends the level immediately, before its menu appears.
  EXPECT_TRUE(lm->isGameEnded());
  // Three quarters of a second are 45 frames: the menu is still hidden after 40 and up after 50.
  frames(40);
  EXPECT_FALSE(lm->failMenu->activeSelf());
  frames(10);
  EXPECT_TRUE(lm->failMenu->activeSelf());
  EXPECT_TRUE(lm->persAndShine->activeSelf());
  EXPECT_FALSE(lm->levelUI->activeSelf());
  EXPECT_TRUE(pc->isActive());  // physics goes on after a death
  EXPECT_EQ(count("STAT FAIL 3"), 1);
}

// Physics runs on after a death, so the burst hero's torso may still drift into the exit: that
// is no win.
TEST_F(LevelOutcomeTest, ABurstHeroReachingTheExitDoesNotWin) {
  heroLevel();
  lm->ballDamage();
  frames(10);
  lm->ballInTarget();
  // Two seconds outlast both the win delay and the shorter fail delay, so a wrong win would have
  // shown by now.
  frames(120);
  EXPECT_FALSE(lm->finishCalled);
  EXPECT_FALSE(lm->winCalled);
  EXPECT_FALSE(lm->succMenu->activeSelf());
  EXPECT_TRUE(lm->failMenu->activeSelf());
  EXPECT_FALSE(fallwise::localSettings().allowLevel(0, 4));
  EXPECT_EQ(count("STAT FINISH 3"), 0);
}

TEST_F(LevelOutcomeTest, ImmortalHeroIgnoresHazards) {
  fallwise::localSettings().immortalCheat = true;
  heroLevel();
  lm->ballDamage();
  // Long enough for the fail menu, due after 45 frames, to have appeared if the hit had counted.
  frames(60);
  EXPECT_FALSE(lm->failCalled);
  EXPECT_FALSE(lm->isGameEnded());
  EXPECT_FALSE(lm->failMenu->activeSelf());
}

TEST_F(LevelOutcomeTest, PauseTogglesAndIsRefusedOnceTheLevelEnded) {
  heroLevel();
  lm->pause();
  EXPECT_TRUE(lm->pauseFlag);
  EXPECT_TRUE(lm->pauseMenu->activeSelf());
  EXPECT_FALSE(lm->levelUI->activeSelf());
  EXPECT_EQ(fw::Time::timeScale(), 0);
  lm->pause();
  EXPECT_FALSE(lm->pauseFlag);
  EXPECT_FALSE(lm->pauseMenu->activeSelf());
  EXPECT_TRUE(lm->levelUI->activeSelf());
  EXPECT_EQ(fw::Time::timeScale(), 1);

  // After a death the request changes neither the flag nor the time scale, so the death's own
  // delay keeps running.
  lm->ballDamage();
  lm->pause();
  EXPECT_FALSE(lm->pauseFlag);
  EXPECT_EQ(fw::Time::timeScale(), 1);
}

TEST_F(LevelOutcomeTest, CharacterMenuFromPauseKeepsTheGameFrozen) {
  heroLevel();
  lm->pause();
  lm->showChangePersMenu();
  EXPECT_FALSE(lm->pauseMenu->activeSelf());
  EXPECT_TRUE(lm->failMenu->activeSelf());
  EXPECT_TRUE(lm->persAndShine->activeSelf());
  // The character menu takes the pause menu's place without restarting the clock.
  EXPECT_EQ(fw::Time::timeScale(), 0);
}

TEST_F(LevelOutcomeTest, NextLevelTargets) {
  // With comics scheduled, the comics scene loads first and the real target waits in
  // loadAfterComics. L15 with "Outro" loads Comics/Outro and keeps L16 for later; without comics
  // L16 loads directly and nothing waits.
  struct Case {
    std::string scene;
    std::string comics;  // after this level; empty for none
    std::string load, after;
  } cases[] = {
      {"LevelsProduction/L15", "", "LevelsProduction/L16", ""},
      {"LevelsProduction/L16", "", "ComingSoon", ""},
      {"LevelsProduction/L15", "Outro", "Comics/Outro", "LevelsProduction/L16"},
      {"LevelsProduction/L16", "Finale", "Comics/Finale", "ComingSoon"},
      {"LevelsProduction/Missing", "", "LevelsProduction/L1", ""},  // treated as the first level
  };
  for (auto& c : cases) {
    fw::Log::clearRecent();
    fallwise::gameState().comics = fallwise::ComicsScheduler();  // each case has its own schedule
    // The schedule (comics.json) names levels by their catalogue entry, without the folder.
    if (!c.comics.empty()) fallwise::comicsScheduler().afterLevels[fallwise::LevelCatalogue::plainName(c.scene)] = c.comics;
    LevelOptions o;
    o.sceneName = c.scene;
    level3(o);
    // Opened by hand, so that the click can be seen to close it.
    lm->succMenu->setActive(true);
    lm->nextLevelClick();
    EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, c.load) << c.scene << " " << c.comics;
    EXPECT_EQ(fallwise::comicsScheduler().loadAfterComics, c.after) << c.scene << " " << c.comics;
    EXPECT_FALSE(lm->succMenu->activeSelf());
    EXPECT_TRUE(fw::Log::contains("LEVEL: " + std::to_string(lm->selfLevel)));
  }
}

TEST_F(LevelOutcomeTest, ShortCatalogueEndsAtTheComingSoonScreen) {
  LevelOptions o;
  o.sceneName = "LevelsProduction/B";
  build(o);
  // The catalogue is swapped between building and waking, since start-up reads it. B is the last
  // of two entries, which shows that the end follows from the list's length.
  lm->levelMap.text = R"({"LevelsProduction": ["A", "B"]})";
  wake();
  lm->nextLevelClick();
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "ComingSoon");
}

TEST_F(LevelOutcomeTest, CheckpointLifetime) {
  fwtest::TempDir data;
  // Each event runs against a running level that holds a checkpoint, and keepsSave tells whether
  // the checkpoint must survive it. The events reach the level through the fixture, so they act on
  // the one built for their own case.
  struct Case {
    const char* what;
    std::function<void()> event;
    bool keepsSave;
  } cases[] = {
      {"restart", [this] { level->sendMessage("reloadClick"); }, true},
      {"full restart", [this] { level->sendMessage("reloadFullClick"); }, false},
      {"win",
       [this] {
         lm->ballInTarget();
         frames(65);
         ASSERT_TRUE(lm->winCalled);
       },
       false},
      {"menu", [this] { level->sendMessage("toMenu"); }, false},
      {"loading screen",
       [this] {
         // Any other way through the loading screen: the next level.
         lm->nextLevelClick();
         // The scene change takes effect during a frame, not inside the click.
         frames(1);
         ASSERT_EQ(fw::SceneManager::activeSceneName(), "LoadScene");
       },
       false},
      {"progress reset", [] { fallwise::localSettings().reset(); }, false},
      {"program end",
       [&data] {
         // The win saves everything there is to store; a new run reads only that back.
         ASSERT_TRUE(fw::Prefs::open(data.path()));
         fallwise::localSettings().save();
         // Closed before the store opens the same path, and the store in turn is closed before the
         // preferences reopen it.
         fw::Prefs::close();
         fw::KeyValueStore store;
         ASSERT_TRUE(store.open(data.path()));
         // The listed keys are the only ones allowed on disk, though not every one has to be
         // there. None of them holds the checkpoint.
         for (const std::string& key : store.keys())
           EXPECT_TRUE((std::set<std::string>{LocalSettings::IMMORTAL_CHEAT, LocalSettings::PLAYER_TYPE,
                                              LocalSettings::ZONES, LocalSettings::IS_NEW_USER, LocalSettings::REG_TIME,
                                              LocalSettings::LAST_STAGE, LocalSettings::FIRST_IN}
                            .count(key)))
               << key;
         store.close();
         ASSERT_TRUE(fw::Prefs::open(data.path()));
         // Replacing the settings and loading them again acts as a new run: what was not stored is
         // gone.
         fallwise::gameState().settings = LocalSettings{};
         fallwise::localSettings().load();
         fw::Prefs::close();
       },
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case asked for another scene; it must not replace this case's level.
    fw::Engine::instance().cancelPendingScene();
    heroLevel();
    auto save = std::make_shared<LocalSettings::LevelSave>();
    save->levelName = "saver";
    fallwise::localSettings().levelSave = save;
    c.event();
    // Compares pointers, so a kept checkpoint must be the same object and not an equal copy.
    EXPECT_EQ(fallwise::localSettings().levelSave == save, c.keepsSave);
    if (!c.keepsSave) {
      EXPECT_FALSE(fallwise::localSettings().levelSave);
    }
  }
}

TEST_F(LevelOutcomeTest, RestartsMarkTheNextStartAsARestart) {
  struct Case {
    const char* op;  // the named message the button sends
    bool restarted;
  } cases[] = {{"reloadClick", true}, {"reloadFullClick", true}, {"toMenu", false}};
  for (auto& c : cases) {
    fw::Engine::instance().cancelPendingScene();
    level3();
    // Starts from the opposite value, so each button has to write the mark itself.
    fallwise::localSettings().restartedLevel = !c.restarted;
    // The result of 1 shows that the message reached exactly one receiver.
    EXPECT_EQ(level->sendMessage(c.op), 1) << c.op;
    EXPECT_EQ(fallwise::localSettings().restartedLevel, c.restarted) << c.op;
  }
  // Holds for the last case, so toMenu has to stay at the end of the list.
  EXPECT_EQ(fallwise::gameState().loading.sceneToLoad, "LevelMenu");
}

TEST_F(LevelOutcomeTest, DataDiskSavesThroughTheLevelsSaver) {
  level3();
  // With no saver in the level, the find is logged and nothing is saved.
  lm->dataDiskFound(nullptr);
  EXPECT_TRUE(fw::Log::contains("found disk"));
  // Added after start-up and still used, so the level must not settle at the start that it has no
  // saver.
  auto* saver = level->addComponent<SaverStandIn>();
  lm->dataDiskFound(nullptr);
  EXPECT_EQ(saver->saves, 1);
  // A demonstration's disk leaves the player's checkpoint alone.
  lm->demo = true;
  lm->dataDiskFound(nullptr);
  EXPECT_EQ(saver->saves, 1);
}
