// The eased slow motion through the clock: glide down, hold in real time, glide back to exactly 1,
// and let go at once when disabled or removed, keeping what others hold.
#include <gtest/gtest.h>

#include "mission/AMBSlowMotion.h"
#include "support/test_world.h"

using Ambush::AMBSlowMotion;

namespace {

struct Slow {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/framework"};
  AMBSlowMotion* add() {
    sl::SceneObject& o = w->create_object("Slow");
    return o.add_component<AMBSlowMotion>();  // enabled: starts at once
  }
  float scale() const { return w.world->time().time_scale; }
};

}  // namespace

TEST(AMBSlowMotion, EasesToHalfHoldsTwoRealSecondsAndEndsAtExactlyOne) {
  Slow s;
  s.add();
  const float dt = 1.0f / 60;
  float previous = 1;
  int frames_down = 0;
  while (s.scale() != 0.5f && frames_down < 600) {
    s.w.step(1, dt);
    EXPECT_LE(s.scale(), previous) << "only down on the way down";
    previous = s.scale();
    ++frames_down;
  }
  ASSERT_EQ(s.scale(), 0.5f);
  EXPECT_GT(frames_down, 5) << "eased, not a jump";
  int held = 0;
  while (s.scale() == 0.5f && held < 600) {
    s.w.step(1, dt);
    ++held;
  }
  EXPECT_NEAR(held * dt, 2.0f, 2 * dt) << "held for endTime seconds of real time, though time runs at half";
  int frames_up = 0;
  while (s.w->clock().holds(sl::ClockRequest::slow_motion) && frames_up < 600) {
    EXPECT_LT(s.scale(), 1.0f);
    s.w.step(1, dt);
    ++frames_up;
  }
  EXPECT_GT(frames_up, 5);
  EXPECT_EQ(s.scale(), 1.0f);
}

TEST(AMBSlowMotion, DisablingOrRemovingLetsTimeRunAndKeepsOtherHolds) {
  struct Case {
    const char* name;
    bool remove;
  } cases[] = {{"disabled", false}, {"removed with its object", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slow s;
    AMBSlowMotion* m = s.add();
    s.w.step(30);
    ASSERT_EQ(s.scale(), 0.5f);
    if (c.remove) s.w->destroy(m->object());
    else m->set_enabled(false);
    s.w.step();
    EXPECT_EQ(s.scale(), 1.0f);
    s.w.step(300);
    EXPECT_EQ(s.scale(), 1.0f) << "nothing asks again";
  }
  // A pause taken during the slow motion is the pause's own: it outlives the slow motion.
  Slow s;
  AMBSlowMotion* m = s.add();
  s.w.step(10);
  s.w->clock().request(sl::ClockRequest::pause, 0);
  m->set_enabled(false);
  EXPECT_EQ(s.scale(), 0.0f);
  s.w->clock().release(sl::ClockRequest::pause);
  EXPECT_EQ(s.scale(), 1.0f);
}

// Two slow motions share the clock's one slot: the first ending (or going) mid-way through the
// second's hold must not cancel the second; time runs at 1 only when both are done.
TEST(AMBSlowMotion, OneEndingLeavesAnotherHoldingOn) {
  struct Case {
    const char* name;
    bool first_removed;  // else it runs to its end
  } cases[] = {{"the first ends on its own", false}, {"the first is removed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slow s;
    const float dt = 1.0f / 60;
    AMBSlowMotion* first = s.add();
    first->endTime = 0.5f;
    s.w.step(30, dt);
    AMBSlowMotion* second = s.add();
    second->targetSpeed = 0.5f;
    second->endTime = 3;
    s.w.step(30, dt);
    ASSERT_EQ(s.scale(), 0.5f);
    if (c.first_removed) s.w->destroy(first->object());
    s.w.step(60, dt);  // the first is over by now
    EXPECT_EQ(s.scale(), 0.5f) << "the second still holds";
    EXPECT_TRUE(s.w->clock().holds(sl::ClockRequest::slow_motion));
    s.w.step(60 * 4, dt);
    EXPECT_EQ(s.scale(), 1.0f);
    EXPECT_FALSE(s.w->clock().holds(sl::ClockRequest::slow_motion));
  }
}
