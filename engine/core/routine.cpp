/*
 * Passes control between nested routines and records in their shared RoutineTask what the running
 * one waits for. Awaiting a child gives it the parent's task and makes it current; when it ends,
 * control returns directly to the parent, while a routine without a parent marks the task done.
 * The wait types only store the kind, frame and wake time, and leave resuming to whoever reads the
 * task.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/detail/routine_task.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sl {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(handle_type h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->current = p.parent;
    return p.parent;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

// The error ends only this routine. Final suspension still follows, so a parent awaiting it
// carries on as after a normal return.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::errorf("A routine stopped on an error: {}", e.what());
  } catch (...) {
    log::error("A routine stopped on an unknown error");
  }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(handle_type parent) noexcept {
  RoutineTask* task = parent.promise().task;
  child.promise().task = task;
  child.promise().parent = parent;
  if (task) task->current = child;
  return child;
}

namespace {
void arm(Routine::handle_type h, WaitKind kind, float seconds) {
  RoutineTask* t = h.promise().task;
  if (!t) return;
  t->current = h;
  t->kind = kind;
  const Time& time = t->world->time();
  t->wait_frame = time.frame_count;
  if (kind == WaitKind::scaled) t->wake_at = time.time + double(seconds);
  else if (kind == WaitKind::real) t->wake_at = time.unscaled_time + double(seconds);
}
}  // namespace

void WaitSeconds::await_suspend(Routine::handle_type h) const noexcept { arm(h, WaitKind::scaled, seconds); }
void WaitRealtime::await_suspend(Routine::handle_type h) const noexcept { arm(h, WaitKind::real, seconds); }
void WaitNextFrame::await_suspend(Routine::handle_type h) const noexcept { arm(h, WaitKind::frame, 0); }

}  // namespace sl
