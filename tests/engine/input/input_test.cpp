// Touches, the fixed-step hand-over of touch motion, buttons, axes and keys.
#include <gtest/gtest.h>

#include "engine/core/reflect_codecs.h"
#include "engine/input/input.h"
#include "support/test_world.h"

namespace sl::test {
namespace {

using K = InputEvent::Kind;

// The time stamp stays at its default here. Feed::frame fills it in for the events it is given,
// while the drag test, which queues into a world directly, stamps its moves and its lift itself.
InputEvent touch(K kind, int id, float x, float y) {
  InputEvent e;
  e.kind = kind;
  e.id = id;
  e.position = {x, y};
  return e;
}
InputEvent down(int id, float x, float y) { return touch(K::touch_down, id, x, y); }
InputEvent move(int id, float x, float y) { return touch(K::touch_move, id, x, y); }
InputEvent up(int id, float x, float y) { return touch(K::touch_up, id, x, y); }
// The name goes into the event as written, so a test can press a key in one spelling and ask for
// it in another.
InputEvent key(const char* name, bool pressed) {
  InputEvent e;
  e.kind = pressed ? K::key_down : K::key_up;
  e.key = name;
  return e;
}
InputEvent mouse(int button, bool pressed) {
  InputEvent e;
  e.kind = pressed ? K::mouse_down : K::mouse_up;
  e.id = button;
  return e;
}
InputEvent wheel(float notches) {
  InputEvent e;
  e.kind = K::wheel;
  e.wheel = notches;
  return e;
}

// What a finger looks like to one reader at one moment. Comparison is exact, which holds up
// because the tests use small whole pixel positions that float stores without rounding.
struct Reading {
  TouchPhase phase;
  Vec2 delta;
  bool operator==(const Reading&) const = default;
};
// Found by gtest through the namespace of Reading, so a failed comparison prints a phase name and
// a delta instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << touch_phase_name(r.phase) << " (" << r.delta.x << "," << r.delta.y << ")";
}

// Drives an Input the way the World does: events due this frame, then `steps` fixed steps.
struct Feed {
  Input in;
  double now = 0;
  std::vector<Reading> fixed;  // finger 0 as each fixed step of the last frame saw it

  // Advances the clock first and stamps the events with the new time, so they are due in the frame
  // that begins right after. With steps left at 0 it acts as a rendered frame in which no fixed
  // step falls due.
  void frame(std::vector<InputEvent> events = {}, int steps = 0, float dt = 1.0f / 60) {
    now += dt;
    for (auto& e : events) {
      e.t = now;
      in.queue(e);
    }
    in.begin_frame(now, dt);
    fixed.clear();
    for (int i = 0; i < steps; ++i) {
      in.begin_fixed_step();
      // A step that sees no touch records nothing, so a finger that has gone shows up as a shorter
      // list rather than as an empty reading.
      if (in.touch_count() > 0) fixed.push_back({in.get_touch(0).phase, in.get_touch(0).delta_position});
      // Closed after each step, so that whatever a test reads once frame() has returned is the
      // frame's own view and not that of the last step.
      in.end_fixed_steps();
    }
  }
  Reading reading() const { return {in.get_touch(0).phase, in.get_touch(0).delta_position}; }
};

// The rows run in order on one Feed, so each expected delta is measured from where the rows before
// it left the finger. In the fourth row it goes from (15, 10) to (20, 13), hence (5, 3), and the
// lift at (20, 15) still reports the last (0, 2) along with the ended phase.
TEST(Touches, PhasesFollowTheFinger) {
  struct Step {
    std::vector<InputEvent> events;
    int count;
    Reading want;
  };
  const Step steps[] = {
      {{down(0, 10, 10)}, 1, {TouchPhase::began, {0, 0}}},
      {{}, 1, {TouchPhase::stationary, {0, 0}}},
      {{move(0, 15, 10)}, 1, {TouchPhase::moved, {5, 0}}},
      {{move(0, 16, 10), move(0, 20, 13)}, 1, {TouchPhase::moved, {5, 3}}},  // moves in one frame add up
      {{}, 1, {TouchPhase::stationary, {0, 0}}},
      {{up(0, 20, 15)}, 1, {TouchPhase::ended, {0, 2}}},
      {{}, 0, {TouchPhase::began, {0, 0}}},  // gone
  };
  Feed f;
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << ++n);
    f.frame(s.events);
    ASSERT_EQ(f.in.touch_count(), s.count);
    // With no touch left there is nothing to compare, so the reading in the last row is not used.
    if (s.count) {
      EXPECT_EQ(f.reading(), s.want);
    }
  }
  EXPECT_EQ(f.in.get_touch(5).finger_id, 0);  // out of range reads a zeroed touch
}

// Events that would change a finger's phase a second time in one frame are held over to the next.
// A tap that starts and ends between two frames therefore still shows as began and then ended,
// instead of vanishing.
TEST(Touches, AFingerChangesPhaseAtMostOnceAFrame) {
  struct Case {
    const char* name;
    std::vector<InputEvent> events;  // all in the same frame
    std::vector<TouchPhase> phases;  // finger 0, frame by frame
  };
  const Case cases[] = {
      {"down and up", {down(0, 1, 1), up(0, 1, 1)}, {TouchPhase::began, TouchPhase::ended}},
      {"down, moves, up", {down(0, 1, 1), move(0, 5, 1), move(0, 9, 1), up(0, 9, 1)},
       {TouchPhase::began, TouchPhase::moved, TouchPhase::ended}},
      {"a second down without an up cancels the first", {down(0, 1, 1), down(0, 3, 3)},
       {TouchPhase::began, TouchPhase::canceled, TouchPhase::began}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed f;
    f.frame(c.events);
    // The first pass looks at the frame that received the events. The empty frames run at the end
    // of each pass let the held-over events come through one at a time.
    for (size_t i = 0; i < c.phases.size(); ++i) {
      ASSERT_EQ(f.in.touch_count(), 1) << "frame " << i + 1;
      EXPECT_EQ(f.in.get_touch(0).phase, c.phases[i]) << "frame " << i + 1;
      f.frame();
    }
    // One more frame than there are phases has run by now, so a finger that ended is gone, while
    // one whose last phase was began is still down.
    EXPECT_EQ(f.in.touch_count(), c.phases.back() == TouchPhase::began ? 1 : 0);
  }

  // Fire1 follows finger 0 over the same two frames.
  Feed f;
  f.frame({down(0, 1, 1), up(0, 1, 1)});
  EXPECT_TRUE(f.in.get_button_down("Fire1"));
  EXPECT_TRUE(f.in.get_button("Fire1"));
  EXPECT_FALSE(f.in.get_button_up("Fire1"));
  f.frame();
  EXPECT_TRUE(f.in.get_button_up("Fire1"));
  EXPECT_FALSE(f.in.get_button("Fire1"));
  f.frame();
  EXPECT_FALSE(f.in.get_button_up("Fire1"));
}

// Finger 2 goes down first, yet index 0 is finger 0. The lift of finger 2 waits a frame as its
// phase has already changed once, and that wait does not hold up finger 0, which moves on to
// stationary.
TEST(Touches, SeveralFingersAreSortedByIdAndIndependent) {
  Feed f;
  f.frame({down(2, 5, 5), down(0, 1, 1), up(2, 5, 5)});
  ASSERT_EQ(f.in.touch_count(), 2);
  EXPECT_EQ(f.in.get_touch(0).finger_id, 0);
  EXPECT_EQ(f.in.get_touch(1).finger_id, 2);
  EXPECT_EQ(f.in.get_touch(1).phase, TouchPhase::began);
  f.frame();
  EXPECT_EQ(f.in.get_touch(1).phase, TouchPhase::ended);
  EXPECT_EQ(f.in.get_touch(0).phase, TouchPhase::stationary);
  EXPECT_FALSE(f.in.get_button_up("Fire1"));  // only finger 0 is Fire1
}

// A fixed step reads the motion gathered since the previous step, not since the previous frame.
// Motion must be neither lost when a frame has no step nor counted twice when it has several.
TEST(Touches, FixedStepsSeeEachMotionExactlyOnce) {
  struct Frame {
    std::vector<InputEvent> events;
    int steps;
    std::vector<Reading> fixed;  // what each step of this frame reads for finger 0
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const Reading began{TouchPhase::began, {0, 0}};
  const Reading still{TouchPhase::stationary, {0, 0}};
  const Reading moved10{TouchPhase::moved, {10, 0}};
  // A lift that also moves the finger takes two steps to deliver: the first reads moved with the
  // 10 px, the second reads ended with no delta. Where a move to 4 and a lift at 10 both fall in
  // frames without steps, the next step gets 4 + 6 = 10 at once.
  const Case cases[] = {
      {"two steps in the frame of the move: the first takes it all",
       {{{down(0, 0, 0)}, 1, {began}}, {{move(0, 10, 0)}, 2, {moved10, still}}, {{}, 1, {still}}}},
      {"moved in a frame without steps, resting in the next",
       {{{down(0, 0, 0)}, 1, {began}}, {{move(0, 10, 0)}, 0, {}}, {{}, 1, {moved10}}, {{}, 1, {still}}}},
      {"moved in a frame without steps, lifted in the next",
       {{{down(0, 0, 0)}, 1, {began}}, {{move(0, 10, 0)}, 0, {}}, {{up(0, 10, 0)}, 2, {moved10, {TouchPhase::ended, {0, 0}}}}}},
      {"lifted away from the last position",
       {{{down(0, 0, 0)}, 1, {began}}, {{up(0, 10, 0)}, 1, {moved10}}}},
      {"lifted away in a frame without steps: the next frame's steps still get it, once",
       {{{down(0, 0, 0)}, 1, {began}}, {{up(0, 10, 0)}, 0, {}}, {{}, 2, {moved10, {TouchPhase::ended, {0, 0}}}}, {{}, 1, {}}}},
      {"moved, then lifted in a frame without steps",
       {{{down(0, 0, 0)}, 1, {began}}, {{move(0, 4, 0)}, 0, {}}, {{up(0, 10, 0)}, 0, {}}, {{}, 1, {moved10}}}},
      {"motion over several step-less frames adds up",
       {{{down(0, 0, 0)}, 1, {began}}, {{move(0, 4, 0)}, 0, {}}, {{move(0, 10, 0)}, 0, {}}, {{}, 3, {moved10, still, still}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed f;
    int n = 0;
    for (const auto& fr : c.frames) {
      f.frame(fr.events, fr.steps);
      // Comparing whole lists also checks how many steps saw the finger at all.
      EXPECT_EQ(f.fixed, fr.fixed) << "frame " << ++n;
    }
  }
  // Outside the steps the frame's own reading is unchanged.
  Feed f;
  f.frame({down(0, 0, 0)}, 1);
  f.frame({move(0, 10, 0)}, 0);
  // The step in this frame reads the 10 px left over from the frame before, but the finger itself
  // rested, so the frame's own reading stays stationary.
  f.frame({}, 1);
  EXPECT_EQ(f.reading(), still);
}

// Reads finger 0 in fixed_update, as the game's scope does.
class FixedTouchReader : public Behaviour {
  SL_COMPONENT(FixedTouchReader, Behaviour)

 public:
  float total_dx = 0;
  int moved_steps = 0;
  // Sums what the steps are given, so a motion that was dropped or delivered twice shows up as a
  // wrong total.
  void fixed_update() override {
    if (input().touch_count() == 0) return;
    Touch t = input().get_touch(0);
    total_dx += t.delta_position.x;
    if (t.phase == TouchPhase::moved) ++moved_steps;
  }
};

}  // namespace

SL_REGISTER(FixedTouchReader)

namespace {

// Drags for one second at 3 px a frame, so the expected totals are 90, 180 and 432 px. The same
// total must come out whether frames or fixed steps are the more frequent.
TEST(Touches, FixedUpdateGetsAllOfADragWhateverTheFrameRate) {
  for (float fps : {30.0f, 60.0f, 144.0f}) {
    SCOPED_TRACE(fps);
    TestWorld w;
    auto* r = w->create_object("Scope").add_component<FixedTouchReader>();
    float dt = 1.0f / fps;
    w->input().queue(down(0, 100, 100));
    int frames = int(fps);
    for (int i = 1; i <= frames; ++i) {
      InputEvent e = move(0, 100 + 3.0f * float(i), 100);
      // The time the next frame will have, so the move is due in the step just below.
      e.t = w->time().unscaled_time + dt;
      w->input().queue(e);
      w.step(1, dt);
    }
    // Lifted exactly where the last move ended, so the lift adds no motion of its own. The frames
    // that follow give the fixed steps a chance to pick up what is still waiting.
    InputEvent e = up(0, 100 + 3.0f * float(frames), 100);
    e.t = w->time().unscaled_time + dt;
    w->input().queue(e);
    w.step(3, dt);
    EXPECT_FLOAT_EQ(r->total_dx, 3.0f * float(frames));
    // At 144 fps there are 144 moves but far fewer steps that report one, because moves between
    // two steps are merged.
    EXPECT_LE(r->moved_steps, 51);
  }
}

// ---- buttons, axes and keys

TEST(Buttons, MapToFingersMouseButtonsAndKeys) {
  struct Case {
    const char* button;
    InputEvent press, release;
  };
  const Case cases[] = {
      {"Fire1", down(0, 1, 1), up(0, 1, 1)},
      {"Fire1", mouse(0, true), mouse(0, false)},
      {"Fire2", mouse(1, true), mouse(1, false)},
      {"Fire3", mouse(2, true), mouse(2, false)},
      {"UseItem", key("E", true), key("E", false)},
      {"UseItem", key("e", true), key("e", false)},
      {"NextItem", key("Q", true), key("Q", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Feed f;
    f.frame({c.press});
    EXPECT_TRUE(f.in.get_button_down(c.button));
    EXPECT_TRUE(f.in.get_button(c.button));
    f.frame();
    EXPECT_FALSE(f.in.get_button_down(c.button));
    EXPECT_TRUE(f.in.get_button(c.button));
    f.frame({c.release});
    EXPECT_TRUE(f.in.get_button_up(c.button));
    EXPECT_FALSE(f.in.get_button(c.button));
    // The release must not leak into the other buttons.
    for (const char* other : {"Fire1", "Fire2", "Fire3", "UseItem", "NextItem"})
      if (std::string(other) != c.button) {
        EXPECT_FALSE(f.in.get_button_up(other)) << other;
      }
  }
  Feed f;
  f.frame({down(1, 1, 1)});  // a second finger is no button
  EXPECT_FALSE(f.in.get_button("Fire1"));
  EXPECT_FALSE(f.in.get_button("Jump"));
}

TEST(Axes, KeysAndPointer) {
  struct Case {
    const char* axis;
    std::vector<InputEvent> events;
    float want;
  };
  // Opposite keys held together cancel out, -1 + 1 = 0. The wheel counts 0.1 a notch and adds up
  // within a frame, so two events of -1 read -0.2.
  const Case cases[] = {
      {"Horizontal", {key("A", true)}, -1},
      {"Horizontal", {key("d", true)}, 1},
      {"Horizontal", {key("Left", true)}, -1},
      {"Horizontal", {key("Right", true)}, 1},
      {"Horizontal", {key("A", true), key("D", true)}, 0},
      {"Vertical", {key("W", true)}, 1},
      {"Vertical", {key("S", true)}, -1},
      {"Vertical", {key("Up", true)}, 1},
      {"Vertical", {key("down", true)}, -1},
      {"Vertical", {key("A", true)}, 0},
      {"Mouse ScrollWheel", {wheel(2)}, 0.2f},
      {"Mouse ScrollWheel", {wheel(-1), wheel(-1)}, -0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis << " after " << c.events.size() << " events");
    Feed f;
    f.frame(c.events);
    EXPECT_FLOAT_EQ(f.in.get_axis(c.axis), c.want);
  }

  // Pointer motion of finger 0 drives Mouse X/Y for the frame it happens in.
  Feed f;
  f.frame({down(0, 100, 100)});
  // The pointer axes read 0.1 per pixel: 10 px to the right gives 1.0 and 5 px down in y gives
  // -0.5.
  f.frame({move(0, 110, 95)});
  EXPECT_FLOAT_EQ(f.in.get_axis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(f.in.get_axis("Mouse Y"), -0.5f);
  f.frame();
  EXPECT_FLOAT_EQ(f.in.get_axis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(f.in.get_axis("Mouse ScrollWheel"), 0.0f);

  // Fixed steps get the pointer's motion once, like the touch's, however many run in the frame:
  // all of it since the last step, so the 10 px of the step-less frame above come too.
  f.frame({move(0, 120, 95)});
  // The steps are driven by hand because Feed records touches and not axes. From x = 100 to 120 is
  // 20 px, so the first step reads 2.0 and the others 0.
  std::vector<float> per_step;
  for (int i = 0; i < 3; ++i) {
    f.in.begin_fixed_step();
    per_step.push_back(f.in.get_axis("Mouse X"));
    f.in.end_fixed_steps();
  }
  EXPECT_EQ(per_step, (std::vector<float>{2.0f, 0.0f, 0.0f}));
  // After the steps the axis is back to the frame's own motion, 110 to 120.
  EXPECT_FLOAT_EQ(f.in.get_axis("Mouse X"), 1.0f);

  // An unknown axis reads 0 and is logged once.
  int before = log::error_count();
  EXPECT_FLOAT_EQ(f.in.get_axis("Jump"), 0.0f);
  EXPECT_FLOAT_EQ(f.in.get_axis("Jump"), 0.0f);
  EXPECT_EQ(log::error_count(), before + 1);
}

TEST(Keys, ByNameWithoutRegardToCase) {
  Feed f;
  f.frame({key("Escape", true), key("left shift", true)});
  for (const char* name : {"Escape", "escape", "ESCAPE", "Left Shift"}) {
    EXPECT_TRUE(f.in.get_key(name)) << name;
    EXPECT_TRUE(f.in.get_key_down(name)) << name;
  }
  EXPECT_FALSE(f.in.get_key("Return"));
  EXPECT_TRUE(f.in.any_key_down());
  // The same key down and up in one frame is spread over two.
  f.frame({key("ESCAPE", false), key("escape", true)});
  EXPECT_TRUE(f.in.get_key_up("Escape"));
  EXPECT_FALSE(f.in.get_key("Escape"));
  f.frame();
  EXPECT_TRUE(f.in.get_key_down("Escape"));
  // Left Shift is still held, but its down edge has passed.
  EXPECT_FALSE(f.in.get_key_down("Left Shift"));
  EXPECT_TRUE(f.in.any_key());
}

}  // namespace
}  // namespace sl::test
