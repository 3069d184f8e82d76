/*
 * Tests coroutine tasks that components start and the scene resumes frame by frame. Waiter's
 * coroutines add a word to its log after each wait, so the log's content and order show which
 * waits have ended. The tests step the engine by whole frames and check when tasks resume, and
 * that stopping a task or losing its object ends it.
 */
#include <gtest/gtest.h>

#include "platform/scene/test_components.h"
#include "test_support.h"

using namespace fw;

namespace {

class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Task seconds(double s) {
    log.push_back("begin");
    co_await wait(s);
    log.push_back("waited");
  }
  Task frames(int n) {
    for (int i = 0; i < n; ++i) co_await nextFrame();
    log.push_back("frames");
  }
  Task inner() {
    co_await nextFrame();
    log.push_back("inner");
  }
  Task outer() {
    co_await inner();
    log.push_back("outer");
  }
  Task endOfFrameTask() {
    co_await endOfFrame();
    log.push_back("eof");
  }
};

class Tasks : public fwtest::EngineTest {};

TEST_F(Tasks, RunToFirstWaitAtOnceThenResumeInGameTime) {
  Scene& s = newScene();
  auto* w = s.createObject("W")->addComponent<Waiter>();
  w->startTask(w->seconds(0.5));
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));
  // The half second is still running after 29 frames and over by the 31st; the exact frame is left
  // open, as summed frame times may fall just short.
  frames(29);
  EXPECT_EQ(w->log.size(), 1u);
  frames(2);
  EXPECT_EQ(w->log.back(), "waited");
}

TEST_F(Tasks, TimeScaleZeroHoldsWaitsButNotFrames) {
  Scene& s = newScene();
  auto* w = s.createObject("W")->addComponent<Waiter>();
  // A timed wait counts scaled time and stands still at zero, while nextFrame counts frames and
  // goes on.
  Time::setTimeScale(0);
  w->startTask(w->seconds(0.1));
  w->startTask(w->frames(3));
  frames(120);
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "frames"}));
  Time::setTimeScale(1);
  frames(8);
  EXPECT_EQ(w->log.back(), "waited");
}

TEST_F(Tasks, StopByOwnerHandleAndOnDestroyOrDeactivate) {
  Scene& s = newScene();
  GameObject* a = s.createObject("A");
  auto* w = a->addComponent<Waiter>();
  TaskHandle h = w->startTask(w->frames(5));
  EXPECT_TRUE(h.running());
  h.stop();
  EXPECT_FALSE(h.running());
  w->startTask(w->frames(5));
  a->setActive(false);
  // Deactivating ends the task for good. Ten frames, twice what it needed, would show it if
  // reactivating resumed it.
  a->setActive(true);
  frames(10);
  EXPECT_TRUE(w->log.empty());

  // A member task owned by another component dies with its own object too.
  GameObject* b = s.createObject("B");
  auto* other = b->addComponent<Waiter>();
  other->startTask(w->frames(3));
  s.destroy(a);
  frames(10);  // must not touch the destroyed waiter
  EXPECT_EQ(s.tasks().count(), 0u);
}

TEST_F(Tasks, NestedTasksAndEndOfFrame) {
  Scene& s = newScene();
  auto* w = s.createObject("W")->addComponent<Waiter>();
  w->startTask(w->outer());
  w->startTask(w->endOfFrameTask());
  // The nextFrame awaited before this frame resumes only in the one after it. Once inner ends,
  // outer goes on within that same frame.
  frames(1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"eof"}));
  frames(1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"eof", "inner", "outer"}));
}

TEST_F(Tasks, TaskThatDestroysItsOwnObjectStopsCleanly) {
  struct SelfKiller : Component {
    int after = 0;
    Task run() {
      co_await nextFrame();
      // The coroutine is running inside the object it destroys, so it must still be able to reach
      // its next wait, where it ends.
      fw::destroy(&gameObject());
      co_await nextFrame();
      ++after;
    }
  };
  Scene& s = newScene();
  auto* k = s.createObject("K")->addComponent<SelfKiller>();
  k->startTask(k->run());
  frames(5);
  EXPECT_EQ(s.objectCount(), 0u);
}

}  // namespace
