// Frame time, fixed steps, routines and scheduled calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "tests/engine/core/probe.h"

namespace sl::test {
namespace {

// Notes the clock as fixed_update and update see it.
class ClockReader : public Behaviour {
  SL_COMPONENT(ClockReader, Behaviour)

 public:
  std::vector<double> fixed_times;
  float fixed_delta = 0, update_delta = 0;
  double update_time = 0;
  void fixed_update() override {
    // Asserted in here because the flag is down again once the frame is over, so a test could not
    // see it from outside.
    EXPECT_TRUE(time().in_fixed_step);
    fixed_times.push_back(time().time);
    fixed_delta = time().delta_time;
  }
  void update() override {
    update_time = time().time;
    update_delta = time().delta_time;
  }
};

}  // namespace

SL_REGISTER(ClockReader)

namespace {

// Fixed steps taken by each frame of `frames` frames at `dt` real seconds.
std::vector<int> steps_per_frame(TestWorld& w, Recorder& r, int frames, float dt) {
  std::vector<int> out;
  for (int i = 0; i < frames; ++i) {
    // The counter runs on for the Recorder's whole life, so one frame's share is the difference
    // across a single step.
    int before = r.fixed_updates;
    w.step(1, dt);
    out.push_back(r.fixed_updates - before);
  }
  return out;
}

TEST(FixedSteps, CountExactlyOverASecond) {
  struct Case {
    int fps;
    float time_scale;
    int total;     // steps over one real second
    int min, max;  // steps in any one frame
  };
  // Steps per frame are frame time times scale over 0.02: at 20 fps that is 0.05 / 0.02 = 2.5, so
  // 2 or 3. At 50 fps frame and step are equally long, and a min and max of 1 leave no room for a
  // rounding error that pushes a step into the next frame.
  const Case cases[] = {
      {50, 1, 50, 1, 1},
      {60, 1, 50, 0, 1},
      {30, 1, 50, 1, 2},
      {20, 1, 50, 2, 3},
      {60, 0.5f, 25, 0, 1},
      {60, 2, 100, 1, 2},
      {60, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps at scale " << c.time_scale);
    // A new world for each case, so that time left over from one case cannot add a step to the
    // next.
    TestWorld w;
    auto* r = w->create_object("R").add_component<Recorder>();
    w->time().time_scale = c.time_scale;
    std::vector<int> per = steps_per_frame(w, *r, c.fps, 1.0f / float(c.fps));
    int total = 0;
    for (int n : per) {
      total += n;
      EXPECT_GE(n, c.min);
      EXPECT_LE(n, c.max);
    }
    EXPECT_EQ(total, c.total);
    EXPECT_NEAR(w->time().fixed_time, 0.02 * c.total, 1e-5);
  }
}

TEST(FixedSteps, InsideAStepTimeIsTheStepsTime) {
  TestWorld w;
  auto* c = w->create_object("C").add_component<ClockReader>();
  // The last 0.01 s is too short for a step and stays over, yet update still sees the full 0.05 s.
  w.step(1, 0.05f);  // two steps, ending at 0.02 and 0.04
  ASSERT_EQ(c->fixed_times.size(), 2u);
  EXPECT_NEAR(c->fixed_times[0], 0.02, 1e-6);
  EXPECT_NEAR(c->fixed_times[1], 0.04, 1e-6);
  EXPECT_FLOAT_EQ(c->fixed_delta, Time::k_fixed_delta);
  EXPECT_NEAR(c->update_time, 0.05, 1e-6);
  EXPECT_FLOAT_EQ(c->update_delta, 0.05f);
  EXPECT_FALSE(w->time().in_fixed_step);
}

TEST(FrameTime, CappedAtAThirdOfASecond) {
  struct Case {
    float real, scale;
    float delta;  // scaled delta of the frame
    int steps;
  };
  // The cap applies to real time before scaling: 5 s becomes 1/3 s, doubled to 0.667 s, and 0.667
  // / 0.02 gives 33 whole steps. A negative frame counts as zero.
  const Case cases[] = {{1.0f, 1, 1.0f / 3, 16}, {5.0f, 2, 2.0f / 3, 33}, {0.1f, 1, 0.1f, 5}, {-1.0f, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.real << " s at scale " << c.scale);
    TestWorld w;
    auto* r = w->create_object("R").add_component<Recorder>();
    w->time().time_scale = c.scale;
    w.step(1, c.real);
    EXPECT_NEAR(w->time().delta_time, c.delta, 1e-6);
    EXPECT_LE(w->time().unscaled_delta_time, Time::k_max_delta);
    EXPECT_EQ(r->fixed_updates, c.steps);
  }
}

// ---- routines

Routine waits(float scaled, float real, std::vector<std::string>* log) {
  // Runs inside start_routine, before any frame. The log is held by pointer across the waits, so
  // it must outlive the routine.
  log->push_back("begin");
  co_await wait(scaled);
  log->push_back("scaled");
  co_await wait_real(real);
  log->push_back("real");
}

Routine frozen_waits(const Time* t, std::vector<int64_t>* frames) {
  // Started in frame 0, the three waits resume in frames 1, 2 and 3 at either time scale: a wait
  // of 0 never resumes in the frame that began it.
  co_await wait(0);
  frames->push_back(t->frame_count);
  co_await wait(t->delta_time);  // 0 while frozen
  frames->push_back(t->frame_count);
  co_await next_frame();
  frames->push_back(t->frame_count);
}

TEST(Routines, RunToTheFirstWaitAtOnceThenResumeAfterUpdates) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  std::vector<std::string> log;
  p->start_routine(waits(0.1f, 0.05f, &log));
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  w.step(5);  // 5/60 s < 0.1 s
  EXPECT_EQ(log.size(), 1u);
  w.step(1);
  EXPECT_EQ(log.size(), 2u);
  // The real wait counts from the resume in the sixth frame, so three more frames of 1/60 s
  // complete it.
  w.step(3);  // 0.05 s of real time
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(w->running_routines(*p), 0);
}

TEST(Routines, FrozenTimeStopsScaledWaitsButNotRealOnes) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  std::vector<std::string> scaled_first, real_first;
  p->start_routine(waits(0.5f, 0, &scaled_first));
  w->time().time_scale = 0;
  w.step(120);
  EXPECT_EQ(scaled_first.size(), 1u);  // two seconds of frames, no scaled time

  Routine real_only = [](std::vector<std::string>* log) -> Routine {
    co_await wait_real(0.5f);
    // The log comes in as a parameter and not as a capture: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone before the
    // routine resumes.
    log->push_back("real");
  }(&real_first);
  p->start_routine(std::move(real_only));
  // 29/60 s is 0.483 s, just short of the wait; two more frames pass 0.5 s with one to spare.
  w.step(29);
  EXPECT_TRUE(real_first.empty());
  w.step(2);
  EXPECT_EQ(real_first, std::vector<std::string>{"real"});
  EXPECT_EQ(w->time().fixed_time, 0.0);

  w->time().time_scale = 1;
  // Thirty frames give the 0.5 s of scaled time that was still owed. The zero real wait after it
  // holds "real" back to a later frame, so the log has exactly two entries.
  w.step(30);
  EXPECT_EQ(scaled_first.size(), 2u);
}

TEST(Routines, ZeroWaitsResumeNextFrameEvenWhileFrozen) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    TestWorld w;
    w->time().time_scale = scale;
    auto* p = w->create_object("P").add_component<Probe>();
    std::vector<int64_t> frames;
    p->start_routine(frozen_waits(&w->time(), &frames));  // started in frame 0
    w.step(5);
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
  }
}

TEST(Routines, WaitOfOneFrameTimeResumesNextFrame) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  std::vector<int64_t> frames;
  p->start_routine([](const Time* t, std::vector<int64_t>* out) -> Routine {
    for (int i = 0; i < 3; ++i) {
      // The wait equals the frame time, so the comparison must forgive rounding. If each wait cost
      // an extra frame, the list would read 2, 4.
      co_await wait(1.0f / 60.0f);
      out->push_back(t->frame_count);
    }
  }(&w->time(), &frames));
  w.step(4);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
}

TEST(Routines, SeveralOnOneBehaviourStartAndStopByName) {
  TestWorld w;
  journal().clear();
  auto* p = w->create_object("P").add_component<Probe>();
  p->period = 0.1f;
  p->start_routine("blink");
  p->start_routine("blink");
  p->start_routine("count_frames", 3);
  EXPECT_EQ(w->running_routines(*p), 3);
  EXPECT_EQ(p->count, 3);  // each ran to its first wait
  w.step(6);               // 0.1 s: both blinks tick again, count_frames ends after 2 more
  EXPECT_EQ(p->count, 3 + 2 + 2);
  EXPECT_EQ(w->running_routines(*p), 2);

  // count_frames has already ended by itself, so the two blinks are all that is left to stop.
  p->stop_routine("blink");  // stops every routine of that name
  EXPECT_EQ(w->running_routines(*p), 0);
  w.step(30);
  EXPECT_EQ(p->count, 7);

  // A routine id stops just that one; unknown names and bad arguments are errors.
  RoutineId a = p->start_routine("blink");
  p->start_routine("blink");
  p->stop_routine(a);
  EXPECT_EQ(w->running_routines(*p), 1);
  p->stop_all_routines();
  EXPECT_EQ(w->running_routines(*p), 0);
  int errors = log::error_count();
  EXPECT_TRUE(p->start_routine("no_such_routine").is_null());
  // Text is refused where the number 3 was accepted above. Both failed starts return a null id and
  // log one error each.
  EXPECT_TRUE(p->start_routine("count_frames", "three").is_null());
  EXPECT_EQ(log::error_count(), errors + 2);
}

Routine stop_self(Probe* p, int* after) {
  co_await next_frame();
  // The call comes from the running body, so control goes on to the next co_await and stays there.
  // The name must match the one given to start_routine.
  p->stop_routine("self");
  co_await next_frame();  // never resumes
  ++*after;
}

Routine inner(Probe* p) {
  p->tick();
  co_await wait(0.05f);
  p->tick();
}

Routine outer(Probe* p) {
  // The second inner starts only after the first has finished. Each ticks at its start and again
  // after 0.05 s, so a full run makes 4 ticks and needs about 0.1 s, well within ten frames.
  co_await inner(p);
  co_await inner(p);
  p->note("outer done");
}

TEST(Routines, StopItselfAndNest) {
  TestWorld w;
  // The exact counts below would be upset by lines from an earlier test.
  journal().clear();
  auto* p = w->create_object("P").add_component<Probe>();
  int after = 0;
  p->start_routine(stop_self(p, &after), "self");
  p->start_routine(outer(p));
  w.step(10);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(p->count, 4);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "P.outer done"), 1);
  EXPECT_EQ(w->running_routines(*p), 0);

  // Stopped or destroyed while a nested routine waits: both frames go, nothing resumes.
  p->count = 0;
  p->start_routine(outer(p), "nest");
  p->stop_routine("nest");
  SceneObject& other = w->create_object("Other");
  auto* q = other.add_component<Probe>();
  // The first tick happens at once, before the destroy. What follows is judged by the journal and
  // not through q, whose object has been destroyed.
  q->start_routine(outer(q));
  w->destroy(other);
  w.step(10);
  EXPECT_EQ(p->count, 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "Other.outer done"), 0);
}

// ---- scheduled calls

TEST(Invoke, OnceAfterADelayAndRepeating) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  p->invoke("tick", 2.5f);
  EXPECT_TRUE(p->is_invoking("tick"));
  // 2.5 s is 150 frames of 1/60 s, so the call is due on the very next one.
  w.step(149);  // 2.483 s
  EXPECT_EQ(p->count, 0);
  w.step(1);  // 2.5 s
  EXPECT_EQ(p->count, 1);
  w.step(120);
  EXPECT_EQ(p->count, 1);
  EXPECT_FALSE(p->is_invoking());

  p->count = 0;
  p->invoke_repeating("tick", 1.0f, 0.5f);  // at 1, 1.5, 2, 2.5 and 3 s from now
  // 180 frames are 3 s, so the fifth call falls due on the last frame and must not slip past it
  // through rounding.
  w.step(180);
  EXPECT_EQ(p->count, 5);
  p->cancel_invoke("tick");
  w.step(120);
  EXPECT_EQ(p->count, 5);
}

TEST(Invoke, FrozenTimeHoldsItAndZeroDelayWaitsAFrame) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  p->invoke("tick", 0);
  EXPECT_EQ(p->count, 0);
  w.step();
  EXPECT_EQ(p->count, 1);

  p->invoke("tick", 0.1f);
  w->time().time_scale = 0;
  // The call keeps its 0.1 s while time stands still. Six frames then cover it, and the seventh is
  // a margin.
  w.step(60);
  EXPECT_EQ(p->count, 1);
  w->time().time_scale = 1;
  w.step(7);
  EXPECT_EQ(p->count, 2);
}

TEST(Invoke, BadRequestsAreErrors) {
  TestWorld w;
  auto* p = w->create_object("P").add_component<Probe>();
  int errors = log::error_count();
  p->invoke("no_such_method", 1);
  // A repeat interval of 0 is refused and leaves nothing scheduled, as the is_invoking check
  // shows.
  p->invoke_repeating("tick", 1, 0);
  EXPECT_EQ(log::error_count(), errors + 2);
  EXPECT_FALSE(p->is_invoking());
  // A destroyed owner's calls go with it.
  p->invoke_repeating("tick", 0.1f, 0.1f);
  w->destroy(p->object());
  // Half a second is well past the first due time of 0.1 s, so a call left behind would fall due
  // during these frames.
  w.step(30);
}

}  // namespace
}  // namespace sl::test
