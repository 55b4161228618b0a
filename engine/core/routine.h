#pragma once
// Timed routines as C++20 coroutines:
//   Routine blink() { for (;;) { co_await wait(0.5f); ... } }
// A routine starts at once and runs up to its first wait; the runtime resumes it after the frame's
// updates. It ends with its behaviour's object, and when that object goes inactive.
#include <coroutine>
#include <cstdint>
#include <vector>

namespace sl {

class World;
struct RoutineTask;

class Routine {
 public:
  struct promise_type;
  using handle_type = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineTask* task = nullptr;          // the scheduler entry this routine runs under
    std::coroutine_handle<> parent;       // the routine awaiting this one, if nested
    Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(handle_type h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  bool valid() const { return bool(handle_); }
  handle_type release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine runs it inside the caller until it ends.
  struct Awaiter {
    handle_type child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(handle_type parent) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const& noexcept { return {handle_}; }

 private:
  explicit Routine(handle_type h) : handle_(h) {}
  handle_type handle_;
};

enum class WaitKind : uint8_t { none, scaled, real, frame };

// Waits `seconds` of scaled time (frozen while the time scale is 0). Zero resumes next frame.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const noexcept;
  void await_resume() const noexcept {}
};
// Waits `seconds` of unscaled time; runs on while time is frozen.
struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitRealtime wait_real(float seconds) { return {seconds}; }
inline WaitNextFrame next_frame() { return {}; }

// Identifies one running routine, for stop_routine(RoutineId).
struct RoutineId {
  uint64_t value = 0;
  bool is_null() const { return value == 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace sl
