#pragma once
// Timed tasks: C++20 coroutines that wait game time, one frame or the end of the frame.
//
//   fw::Task Door::open() { co_await fw::wait(0.5f); ... co_await fw::nextFrame(); }
//   startTask(open());
//
// A task does nothing until it is started; starting runs it to its first wait at once. A task
// belongs to the component that started it and stops when that component stops it, is
// destroyed, or its object is deactivated. A task written as a member coroutine of a component
// also stops when that component is destroyed, whoever owns it, so it never runs on a dead `this`.
// `co_await otherTask()` runs another task inside this one and resumes when it ends.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/ref.h"

namespace fw {

class TaskScheduler;
struct TaskState;

class Task {
 public:
  struct promise_type {
    TaskState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::shared_ptr<LiveToken> selfGuard;

    promise_type() = default;
    // Member coroutines of tracked objects (components) remember their object.
    template <class Self, class... Args>
      requires std::is_base_of_v<Tracked, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&...) : selfGuard(self.liveToken()) {}
    template <class Self, class... Args>
      requires std::is_base_of_v<Tracked, std::remove_cvref_t<Self>>
    explicit promise_type(Self* self, Args&...) : selfGuard(self->liveToken()) {}

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  bool valid() const { return bool(h_); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a task runs it as a part of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// Handle to a started task, for stopping it. Reads as finished once the task is gone.
class TaskHandle {
 public:
  TaskHandle() = default;
  bool running() const;
  void stop();
  uint64_t id() const { return id_; }

 private:
  friend class TaskScheduler;
  TaskHandle(TaskScheduler* s, uint64_t id, std::shared_ptr<LiveToken> schedulerToken)
      : sched_(s), id_(id), schedTok_(std::move(schedulerToken)) {}
  TaskScheduler* sched_ = nullptr;
  uint64_t id_ = 0;
  std::shared_ptr<LiveToken> schedTok_;
};

enum class WaitKind : uint8_t { None, Seconds, Frame, EndOfFrame };

struct TaskState {
  uint64_t id = 0;
  Task::Handle root;
  std::coroutine_handle<> current;
  WaitKind kind = WaitKind::None;
  double resumeAt = 0;
  uint64_t readyFrame = 0;  // earliest frame on which the wait may end
  std::shared_ptr<LiveToken> ownerToken;
  const void* owner = nullptr;
  std::vector<std::shared_ptr<LiveToken>> guards;
  bool running = false;
  bool stopped = false;
  bool done = false;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes on the first frame after this one whose game time has passed the wait.
inline WaitSeconds wait(double seconds) { return {seconds}; }
// Resumes on the next frame, whatever the time scale.
inline WaitFrame nextFrame() { return {}; }
// Resumes after this frame has been rendered.
inline WaitEndOfFrame endOfFrame() { return {}; }

class TaskScheduler {
 public:
  TaskScheduler();
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // `owner` is the tracked object the task belongs to (may be null for engine tasks).
  TaskHandle start(Task task, const Tracked* owner);
  void stop(uint64_t id);
  void stopOwnedBy(const void* owner);
  bool isRunning(uint64_t id) const;
  size_t count() const;

  // Frame phases.
  void runDue();
  void runEndOfFrame();
  void stopAll();

  static TaskScheduler* current();  // the scheduler of the task being run, if any

 private:
  friend struct WaitSeconds;
  friend struct WaitFrame;
  friend struct WaitEndOfFrame;
  bool shouldDie(const TaskState& s) const;
  void resume(TaskState& s);
  void destroyState(TaskState& s);
  void compact();

  std::vector<std::unique_ptr<TaskState>> tasks_;
  uint64_t nextId_ = 1;
  bool dirty_ = false;
  int depth_ = 0;
  std::shared_ptr<LiveToken> token_ = std::make_shared<LiveToken>();
};

}  // namespace fw
