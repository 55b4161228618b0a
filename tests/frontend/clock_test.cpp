// One owner of the time scale: every pairing of the things that slow or stop time, and the HUD's
// pause menu over a slow motion.
#include "frontend/hud_mission_fixture.h"

#include <limits>

#include "engine/core/clock.h"

using sl::ClockRequest;

// Each case replays its operations on a new clock and checks only the scale left at the end. The
// rule behind the table is that the lowest standing request wins, with 1 as the ceiling and 0 as
// the floor: 0.5 with 0.2 gives 0.2, and lifting the 0.2 gives 0.5 again.
TEST(Clock, ComposesEveryPairing) {
  using Op = std::function<void(sl::Clock&)>;
  // The operations capture by value because they are stored in the table and run long after this
  // helper has returned. No holder is passed, so two requests of one kind count as the same one:
  // 0.3 followed by 0.8 leaves 0.8.
  auto ask = [](ClockRequest who, float s) { return Op([=](sl::Clock& c) { c.request(who, s); }); };
  auto lift = [](ClockRequest who) { return Op([=](sl::Clock& c) { c.release(who); }); };
  // Only the two distinct addresses matter, as keys; the values are not read.
  static const int a = 0, b = 0;  // two holders of one kind
  // With a holder given, requests of one kind stand side by side. 0.5 from a and 0.3 from b give
  // 0.3, and lifting b's alone brings back 0.5.
  auto ask_as = [](const int* h, float s) { return Op([=](sl::Clock& c) { c.request(ClockRequest::slow_motion, s, h); }); };
  auto lift_as = [](const int* h) { return Op([=](sl::Clock& c) { c.release(ClockRequest::slow_motion, h); }); };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    float scale;
  } cases[] = {
      {"nothing asked: time runs", {}, 1},
      {"pause holds everything", {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::pause, 0)}, 0},
      {"resume restores the slow motion in effect",
       {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::pause, 0), lift(ClockRequest::pause)}, 0.5f},
      {"a slow motion that ends during a pause leaves it paused",
       {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::pause, 0), lift(ClockRequest::slow_motion)}, 0},
      {"and the resume after it runs at 1",
       {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::pause, 0), lift(ClockRequest::slow_motion), lift(ClockRequest::pause)}, 1},
      {"slow motion and the kill camera: the slower wins",
       {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::kill_camera, 0.2f)}, 0.2f},
      {"the kill camera ends: the slow motion is back",
       {ask(ClockRequest::slow_motion, 0.5f), ask(ClockRequest::kill_camera, 0.2f), lift(ClockRequest::kill_camera)}, 0.5f},
      {"slow-down under slow motion", {ask(ClockRequest::slow_down, 0.7f), ask(ClockRequest::slow_motion, 0.5f), lift(ClockRequest::slow_motion)}, 0.7f},
      {"the start wait and a pause: both must lift",
       {ask(ClockRequest::start, 0), ask(ClockRequest::pause, 0), lift(ClockRequest::start)}, 0},
      {"the store over a pause", {ask(ClockRequest::pause, 0), ask(ClockRequest::store, 0), lift(ClockRequest::pause)}, 0},
      {"a request replaces its own earlier one", {ask(ClockRequest::slow_motion, 0.3f), ask(ClockRequest::slow_motion, 0.8f)}, 0.8f},
      {"loading lifts every hold", {ask(ClockRequest::pause, 0), ask(ClockRequest::slow_motion, 0.5f), Op([](sl::Clock& c) { c.release_all(); })}, 1},
      {"lifting what was never asked changes nothing", {ask(ClockRequest::slow_motion, 0.5f), lift(ClockRequest::kill_camera)}, 0.5f},
      {"a negative scale freezes rather than reverses", {ask(ClockRequest::slow_motion, -2)}, 0},
      {"a non-finite scale does not stick", {ask(ClockRequest::slow_motion, std::numeric_limits<float>::quiet_NaN())}, 1},
      {"none runs time faster than 1", {ask(ClockRequest::slow_motion, 3)}, 1},
      {"two holders of one kind: the slower wins", {ask_as(&a, 0.5f), ask_as(&b, 0.3f)}, 0.3f},
      {"one holder's end leaves the other's request", {ask_as(&a, 0.5f), ask_as(&b, 0.3f), lift_as(&b)}, 0.5f},
      {"the kind lifts with its last holder", {ask_as(&a, 0.5f), ask_as(&b, 0.3f), lift_as(&b), lift_as(&a)}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sl::Time time;
    // The clock writes its result into this Time, so the Time is declared first and outlives it. A
    // new pair for each case keeps requests from leaking into the next row.
    sl::Clock clock(time);
    for (const Op& op : k.ops) op(clock);
    EXPECT_FLOAT_EQ(time.time_scale, k.scale);
    EXPECT_FLOAT_EQ(clock.scale(), k.scale);
  }
}

TEST(Clock, ThePauseMenuOverASlowMotion) {
  hud::Mission m;
  m.start_tap();
  EXPECT_EQ(m.time_scale(), 1);
  m.w->clock().request(ClockRequest::slow_motion, 0.5f);
  m.click("Canvas/PauseButton");
  EXPECT_EQ(m.time_scale(), 0);
  m.click("Canvas/PausePanel/Resume");
  EXPECT_EQ(m.time_scale(), 0.5f) << "resume keeps the slow motion";
  m.click("Canvas/PauseButton");
  // This release happens under the pause, so 0 must stand. The last resume then has to give 1; a
  // resume that restored the scale saved at the pause would wrongly bring back 0.5.
  m.w->clock().release(ClockRequest::slow_motion);
  EXPECT_EQ(m.time_scale(), 0) << "the slow motion ended inside the pause";
  m.click("Canvas/PausePanel/Resume");
  EXPECT_EQ(m.time_scale(), 1);
}

TEST(Clock, TheControllersPauseAndTheStartWaitDoNotUndoEachOther) {
  hud::Mission m;  // before the start tap
  EXPECT_EQ(m.time_scale(), 0);
  Ambush::AMBGameController* gc = m.controller();
  ASSERT_NE(gc, nullptr);
  gc->Pause(false);
  // Two separate holds are in play here, and this may lift only the controller's own. Reaching 1
  // after the tap also proves that no controller pause was left behind.
  gc->Unpause();
  EXPECT_EQ(m.time_scale(), 0) << "unpausing does not start the mission";
  m.start_tap();
  EXPECT_EQ(m.time_scale(), 1);
}
