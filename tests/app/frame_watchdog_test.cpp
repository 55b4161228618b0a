// A headless frame that never ends stops the run with status 3, naming what was running.
#include "app/frame_watchdog.h"
#include "engine/core/reflect_codecs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "support/run_program.h"
#include "support/test_world.h"

namespace sl::test {

// Spins in its update for as long as it is told to (a stand-in for content that never ends).
class watchdog_spinner : public Behaviour {
  SL_COMPONENT(watchdog_spinner, Behaviour)

 public:
  static void reflect(TypeBuilder<watchdog_spinner>&) {}
  double spin_seconds = 0;
  void update() override {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(spin_seconds);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
};
SL_REGISTER(watchdog_spinner)

namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs frames of a world whose spinner spins `spin` seconds per frame under a watchdog of
// `limit` seconds, in a child process (the watchdog ends the process).
Outcome run_frames(double spin, double limit, int frames) {
  TempDir dir;
  const std::string err_path = dir / "err";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen(err_path.c_str(), "w", stderr)) ::_exit(100);
    TestWorld w;
    w->create_object("Spinner").add_component<watchdog_spinner>()->spin_seconds = spin;
    scopeline::FrameWatchdog watchdog(*w, limit);
    w.step(frames);
    std::fflush(stderr);
    ::_exit(0);  // no exit handlers: the parent's gtest state is not the child's to report
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(err_path)};
}

TEST(FrameWatchdog, AFrameLongerThanTheLimitStopsTheRunNamingTheBehaviour) {
  Outcome stuck = run_frames(30.0, 0.5, 1);
  EXPECT_EQ(stuck.status, 3);
  EXPECT_NE(stuck.err.find("frame 1 has run for more than 0.5 s of real time, in 'watchdog_spinner' (update); stopped"), std::string::npos)
      << stuck.err;
}

TEST(FrameWatchdog, ManyShortFramesAddingUpPastTheLimitAreFine) {
  Outcome fine = run_frames(0.1, 0.5, 12);
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err.find("stopped"), std::string::npos) << fine.err;
}

}  // namespace
}  // namespace sl::test
