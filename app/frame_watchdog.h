#pragma once
// Ends a headless run whose frame never finishes (content that loops for ever): a thread
// watches the World's "now running" note and, once one frame has run longer than the limit in
// real time, says what was running and exits with status 3. Kept in a header so tests can
// watch a World of their own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/core/world.h"

namespace scopeline {

class FrameWatchdog {
 public:
  static constexpr double k_default_limit = 60.0;  // seconds of real time for one frame

  FrameWatchdog(const sl::World& world, double limit_seconds = k_default_limit)
      : note_(world.running()), limit_(limit_seconds), thread_([this] { watch(); }) {}
  ~FrameWatchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  FrameWatchdog(const FrameWatchdog&) = delete;
  FrameWatchdog& operator=(const FrameWatchdog&) = delete;

 private:
  using Clock = std::chrono::steady_clock;

  void watch() {
    auto poll = std::chrono::duration<double>(std::min(1.0, limit_ / 10));
    int64_t seen = 0;
    Clock::time_point since = Clock::now();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, poll, [this] { return stop_; })) {
      int64_t frame = note_.frame.load(std::memory_order_relaxed);
      if (frame != seen) {
        seen = frame;
        since = Clock::now();
        continue;
      }
      if (frame == 0 || std::chrono::duration<double>(Clock::now() - since).count() < limit_) continue;
      // The main thread is stuck inside the frame: nothing it owns can be cleaned up safely.
      std::fprintf(stderr, "scopeline: frame %lld has run for more than %g s of real time, in '%s' (%s); stopped\n",
                   static_cast<long long>(frame), limit_, note_.who.load(std::memory_order_relaxed),
                   note_.what.load(std::memory_order_relaxed));
      std::fflush(stderr);
      ::_exit(3);
    }
  }

  const sl::World::RunningNote& note_;
  double limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace scopeline
