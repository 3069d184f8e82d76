#include "menu_test_support.h"
#include "ui/win_menu.h"

#include <algorithm>

namespace {

using fallwise::WinMenu;

// Per icon: 'L' locked, 'U' unlocked, 'N' newly unlocked look shown; several letters when more
// than one look is shown.
std::string looks(fw::GameObject* map) {
  std::string out;
  for (int i = 2; i < map->transform().childCount(); ++i) {
    fw::Transform& icon = *map->transform().child(i);
    std::string s;
    if (icon.child(0)->gameObject().activeSelf()) s += 'L';
    if (icon.child(1)->gameObject().activeSelf()) s += 'U';
    if (icon.child(2)->gameObject().activeSelf()) s += 'N';
    out += s.size() == 1 ? s : "(" + s + ")";
  }
  return out;
}

class WinMenuTest : public uitest::MenuTest {
 protected:
  WinMenu* show(int level, bool nextWasClosed) {
    auto& s = newScene();
    auto* root = place(s, "ui/WinMenu");
    root->setActive(true);
    auto* m = root->getComponent<WinMenu>();
    m->selfLevelIndex = level;
    m->nextWasClosed = nextWasClosed;
    m->run();
    return m;
  }
  float iconScale(WinMenu* m, int child) { return m->firstMap->transform().child(child)->localScale().x; }
};

TEST_F(WinMenuTest, CaptionsAndNumbers) {
  unlock(5);
  WinMenu* m = show(3, true);
  auto* root = &m->gameObject();
  EXPECT_EQ(textAt(root, "Head"), "Level complete!");
  EXPECT_EQ(textAt(root, "MenuBtn/Caption"), "Menu");
  EXPECT_EQ(textAt(root, "NextBtn/Caption"), "Next");
  EXPECT_EQ(textAt(root, "FirstMap/Level0/Num"), "1");
  EXPECT_EQ(textAt(root, "FirstMap/Level9/Num"), "10");
}

TEST_F(WinMenuTest, IconStates) {
  struct Case {
    int level;
    bool nextWasClosed;
    int unlocked;
    bool second;
    const char* expected;
  } cases[] = {
      {3, true, 5, false, "UUUULLLLLL"},        // level 4 (number 5) starts locked and is revealed
      {3, false, 5, false, "UUUUULLLLL"},       // won again: no reveal
      {9, true, 11, false, "UUUUUUUUUU"},       // the revealed level 10 is not on the first map
      {10, true, 12, true, "UUUUUUUUULLLLLL"},  // second map from level 2: level 11 is revealed
      {16, true, 17, true, "UUUUUUUUUUUUUUU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    unlock(c.unlocked);
    WinMenu* m = show(c.level, c.nextWasClosed);
    EXPECT_EQ(m->firstMap->activeSelf(), !c.second);
    EXPECT_EQ(m->secondMap->activeSelf(), c.second);
    EXPECT_EQ(looks(c.second ? m->secondMap.get() : m->firstMap.get()), c.expected);
  }
  // On the second map child i is level i: child 10 is level 10, number 11.
  WinMenu* m = show(10, true);
  EXPECT_EQ(textAt(m->secondMap.get(), "Level10/Num"), "11");
  EXPECT_EQ(textAt(m->secondMap.get(), "Level2/Num"), "3");
}

TEST_F(WinMenuTest, RevealSwellsSwitchesAndShrinksBack) {
  unlock(5);
  WinMenu* m = show(3, true);
  const int icon = 2 + 4;
  fw::Transform* t = m->firstMap->transform().child(icon);
  t->setLocalScale(fw::Vec3(1, 0.5f, 3));  // non-uniform: ends uniform at its x scale
  // run() already started the reveal with the old scale; start again from this one.
  m->stopAllTasks();
  t->child(0)->gameObject().setActive(true);
  m->startTask(m->repaintLevel(&t->gameObject()));
  auto lookNow = [&] { return looks(m->firstMap.get()).substr(4, 1); };
  frames(29);  // just under 0.5 s: waiting
  EXPECT_FLOAT_EQ(t->localScale().x, 1);
  EXPECT_EQ(lookNow(), "L");
  frames(16);  // about 0.75 s: half-way up
  EXPECT_NEAR(t->localScale().x, 1.5f, 0.06f);
  EXPECT_EQ(lookNow(), "L");
  float peak = 0;
  int switchedAt = -1;
  for (int f = 0; f < 40; ++f) {
    frames(1);
    peak = std::max(peak, t->localScale().x);
    if (switchedAt < 0 && lookNow() == "N") {
      switchedAt = f;
      EXPECT_GT(t->localScale().x, 1.9f);  // the look turns at full size
    }
  }
  EXPECT_GT(peak, 1.9f);
  EXPECT_LE(peak, 2.0f);
  EXPECT_GE(switchedAt, 12);  // a little after 1 s
  EXPECT_LE(switchedAt, 18);
  frames(40);  // past 1.5 s: done
  EXPECT_EQ(t->localScale(), fw::Vec3(1, 1, 1));
  EXPECT_EQ(lookNow(), "N");
}

TEST_F(WinMenuTest, RevealStandsStillWhilePaused) {
  unlock(5);
  WinMenu* m = show(3, true);
  fw::Transform* t = m->firstMap->transform().child(6);
  fw::Time::setTimeScale(0);
  frames(120);
  EXPECT_FLOAT_EQ(t->localScale().x, 1);
  fw::Time::setTimeScale(1);
  frames(100);
  EXPECT_FLOAT_EQ(t->localScale().x, 1);
  EXPECT_EQ(looks(m->firstMap.get()), "UUUUNLLLLL");
}

}  // namespace
