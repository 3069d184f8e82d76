#include "platform/time/task.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/time/time.h"

namespace fw {

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  // A failing task stops at that point; the rest of the game goes on.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::error(std::string("task failed: ") + e.what());
  } catch (...) {
    Log::error("task failed");
  }
}

std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
  auto& child = h_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state && child.selfGuard) child.state->guards.push_back(child.selfGuard);
  return h_;
}

static thread_local TaskScheduler* tCurrent = nullptr;
TaskScheduler* TaskScheduler::current() { return tCurrent; }

void WaitSeconds::await_suspend(Task::Handle h) noexcept {
  TaskState* s = h.promise().state;
  if (!s) return;
  s->current = h;
  s->kind = WaitKind::Seconds;
  s->resumeAt = Time::time() + seconds;
  s->readyFrame = Time::frameCount() + 1;
}

void WaitFrame::await_suspend(Task::Handle h) noexcept {
  TaskState* s = h.promise().state;
  if (!s) return;
  s->current = h;
  s->kind = WaitKind::Frame;
  s->readyFrame = Time::frameCount() + 1;
}

void WaitEndOfFrame::await_suspend(Task::Handle h) noexcept {
  TaskState* s = h.promise().state;
  if (!s) return;
  s->current = h;
  s->kind = WaitKind::EndOfFrame;
  s->readyFrame = Time::frameCount();
}

bool TaskHandle::running() const {
  return sched_ && schedTok_ && schedTok_->alive && sched_->isRunning(id_);
}

void TaskHandle::stop() {
  if (sched_ && schedTok_ && schedTok_->alive) sched_->stop(id_);
}

TaskScheduler::TaskScheduler() = default;

TaskScheduler::~TaskScheduler() {
  token_->alive = false;
  stopAll();
}

TaskHandle TaskScheduler::start(Task task, const Tracked* owner) {
  if (!task.valid()) return {};
  auto st = std::make_unique<TaskState>();
  st->id = nextId_++;
  st->root = task.release();
  st->root.promise().state = st.get();
  st->current = st->root;
  if (owner) {
    st->ownerToken = owner->liveToken();
    st->owner = owner;
  }
  if (st->root.promise().selfGuard) st->guards.push_back(st->root.promise().selfGuard);
  TaskState& s = *st;
  uint64_t id = s.id;
  tasks_.push_back(std::move(st));
  resume(s);
  return TaskHandle(this, id, token_);
}

bool TaskScheduler::shouldDie(const TaskState& s) const {
  if (s.stopped || s.done) return true;
  if (s.ownerToken && !s.ownerToken->alive) return true;
  for (auto& g : s.guards)
    if (!g->alive) return true;
  return false;
}

void TaskScheduler::resume(TaskState& s) {
  if (shouldDie(s)) {
    destroyState(s);
    return;
  }
  s.kind = WaitKind::None;
  s.running = true;
  TaskScheduler* prev = tCurrent;
  tCurrent = this;
  ++depth_;
  s.current.resume();
  --depth_;
  tCurrent = prev;
  s.running = false;
  if (s.done || s.stopped || s.kind == WaitKind::None) destroyState(s);
}

void TaskScheduler::destroyState(TaskState& s) {
  if (s.running) {  // stopped from inside itself: finish when it suspends
    s.stopped = true;
    return;
  }
  if (s.root) {
    auto r = s.root;
    s.root = {};
    r.destroy();
  }
  s.done = true;
  dirty_ = true;
}

void TaskScheduler::stop(uint64_t id) {
  for (auto& t : tasks_)
    if (t->id == id && !t->done) destroyState(*t);
}

void TaskScheduler::stopOwnedBy(const void* owner) {
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (tasks_[i]->owner == owner && !tasks_[i]->done) destroyState(*tasks_[i]);
}

bool TaskScheduler::isRunning(uint64_t id) const {
  for (auto& t : tasks_)
    if (t->id == id) return !t->done && !t->stopped;
  return false;
}

size_t TaskScheduler::count() const {
  size_t n = 0;
  for (auto& t : tasks_) n += (!t->done && !t->stopped) ? 1 : 0;
  return n;
}

void TaskScheduler::runDue() {
  const uint64_t frame = Time::frameCount();
  const double now = Time::time();
  // Tasks started during this pass wait for a later frame, so a plain index loop is enough.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    TaskState& s = *tasks_[i];
    if (s.done || s.running) continue;
    if (shouldDie(s)) {
      destroyState(s);
      continue;
    }
    bool due = false;
    if (s.kind == WaitKind::Frame) due = frame >= s.readyFrame;
    else if (s.kind == WaitKind::Seconds) due = frame >= s.readyFrame && now + 1e-9 >= s.resumeAt;
    if (due) resume(s);
  }
  if (depth_ == 0) compact();
}

void TaskScheduler::runEndOfFrame() {
  const uint64_t frame = Time::frameCount();
  for (size_t i = 0; i < tasks_.size(); ++i) {
    TaskState& s = *tasks_[i];
    if (s.done || s.running || s.kind != WaitKind::EndOfFrame) continue;
    if (frame >= s.readyFrame) resume(s);
  }
  if (depth_ == 0) compact();
}

void TaskScheduler::stopAll() {
  for (auto& t : tasks_)
    if (!t->done) {
      t->running = false;
      destroyState(*t);
    }
  if (depth_ == 0) tasks_.clear();
}

void TaskScheduler::compact() {
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(tasks_, [](const std::unique_ptr<TaskState>& t) { return t->done; });
}

}  // namespace fw
