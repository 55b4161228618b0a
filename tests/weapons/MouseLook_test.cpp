// The wave rig's look: the opening pan to the level's starting yaw, then the drag look inside
// the level's limits, held still over the zoom slider and while the mission is not playing.
#include <gtest/gtest.h>

#include "actors/array_start_pos.h"
#include "frontend/InGameGUI.h"
#include "support/test_world.h"
#include "weapons/MouseLook.h"

namespace {

struct Look {
  sl::test::TestWorld w;
  // `limits`: the environment record's rot_x_limits (max yaw, min yaw, start); none removes the record.
  explicit Look(std::optional<sl::Vec3> limits = sl::Vec3(60, -60, 10)) {
    w.load("rifle_look");
    if (limits) w->find_path("Env")->get_component<array_start_pos>()->rot_x_limits = *limits;
    else w->find_path("Env")->set_active(false);
    w.step(30, 0.02f);  // the opening pan
  }
  MouseLook* look() { return w->find_path("Player")->get_component<MouseLook>(); }
  void touch(sl::InputEvent::Kind kind, sl::Vec2 at, int id = 0) {
    w->input().queue(sl::InputEvent{kind, w->time().unscaled_time, id, at});
    w.step(1, 0.02f);
  }
  // Finger `id` drags from `from` by `by` pixels in `steps` moves, then lifts.
  void drag(sl::Vec2 from, sl::Vec2 by, int steps = 10, int id = 0) {
    touch(sl::InputEvent::Kind::touch_down, from, id);
    for (int i = 1; i <= steps; ++i) touch(sl::InputEvent::Kind::touch_move, from + by * (float(i) / float(steps)), id);
    touch(sl::InputEvent::Kind::touch_up, from + by, id);
  }
};

}  // namespace

TEST(MouseLook, OpeningPanEndsAtTheLevelsStartThenItsLimitsHold) {
  struct Case {
    const char* what;
    std::optional<sl::Vec3> limits;
    float start;
    float low, high;          // the yaw limits after the pan
    float after_right_drag;   // target yaw after a long drag to the right
  };
  const Case cases[] = {
      {"limits (60, -60, 10)", sl::Vec3(60, -60, 10), 10, -60, 60, 60},
      // The record's own default has its bounds crossed: the low one (360) wins every frame.
      {"the record's default", sl::Vec3(-360, 360, 0), 0, 360, -360, 360},
      {"no environment", std::nullopt, 35, -360, 360, 35 + 2000 * 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Look l(c.limits);
    MouseLook* m = l.look();
    EXPECT_TRUE(m->is_flag_ignore_limit) << "the pan is over";
    EXPECT_FLOAT_EQ(m->start_x_rot_value, c.start);
    EXPECT_FLOAT_EQ(m->minimumX, c.low);
    EXPECT_FLOAT_EQ(m->maximumX, c.high);
    EXPECT_FLOAT_EQ(m->minimumY, -60);
    l.drag({640, 360}, {2000, 0}, 20);
    EXPECT_NEAR(m->rotationXtemp, c.after_right_drag, 0.5f);
  }
}

TEST(MouseLook, DragTurnsTheViewByTheFieldOfView) {
  Look l;
  MouseLook* m = l.look();
  const float yaw = m->rotationXtemp;
  l.drag({640, 360}, {100, -50});
  // 60 / 600 = 0.1 degree a pixel (plus the small noise).
  EXPECT_NEAR(m->rotationXtemp - yaw, 10, 0.5f);
  EXPECT_NEAR(m->rotationYtemp, -5, 0.5f);
  EXPECT_FLOAT_EQ(m->sensitivityX, 0.1f);
  EXPECT_EQ(m->slider_finger_id, -1) << "the lifted finger frees the look";
  EXPECT_GT(m->rotationX, yaw) << "the smoothed yaw follows";
}

TEST(MouseLook, ASecondFingerDoesNotTakeTheLookOver) {
  Look l;
  MouseLook* m = l.look();
  l.touch(sl::InputEvent::Kind::touch_down, {640, 360}, 0);
  const float yaw = m->rotationXtemp;
  l.touch(sl::InputEvent::Kind::touch_down, {900, 360}, 1);
  for (int i = 1; i <= 5; ++i) l.touch(sl::InputEvent::Kind::touch_move, {900.0f + 40 * float(i), 360}, 1);
  EXPECT_EQ(m->slider_finger_id, 0);
  EXPECT_NEAR(m->rotationXtemp, yaw, 0.1f);
  // A finger another control reserved is not read either.
  m->do_not_move(0);
  l.touch(sl::InputEvent::Kind::touch_move, {700, 360}, 0);
  EXPECT_NEAR(m->rotationXtemp, yaw, 0.1f);
  m->now_move();
  EXPECT_EQ(m->slider_finger_id_not_move, -1);
}

TEST(MouseLook, TheSliderHoldsTheLookAndSkipsTheClamp) {
  Look l;
  MouseLook* m = l.look();
  l.touch(sl::InputEvent::Kind::touch_down, {64, 360}, 0);  // finger 0 on the slider
  l.touch(sl::InputEvent::Kind::touch_down, {900, 360}, 1);
  m->rotationXtemp = 100;  // past the limit, to see the clamp skipped
  for (int i = 1; i <= 5; ++i) l.touch(sl::InputEvent::Kind::touch_move, {900.0f + 40 * float(i), 360}, 1);
  EXPECT_FLOAT_EQ(m->rotationXtemp, 100);
  l.touch(sl::InputEvent::Kind::touch_up, {64, 360}, 0);
  l.touch(sl::InputEvent::Kind::touch_up, {1100, 360}, 1);
  EXPECT_FLOAT_EQ(m->rotationXtemp, 60) << "off the slider the limits hold again";
  // The slider's object switched off no longer holds anything.
  l.w->find_path("Slider")->set_active(false);
  l.drag({64, 360}, {-100, 0});
  EXPECT_LT(m->rotationXtemp, 55);
}

TEST(MouseLook, APressOnAControlDoesNotTurnTheView) {
  Look l;
  MouseLook* m = l.look();
  const float before = m->rotationXtemp;
  l.drag({1170, 110}, {-300, 0});  // begins on the FIRE button, slides off it
  EXPECT_FLOAT_EQ(m->rotationXtemp, before);
  l.drag({640, 360}, {-300, 0});  // the same drag over the world turns
  EXPECT_LT(m->rotationXtemp, before - 5);
}

TEST(MouseLook, NoLookUnlessTheMissionIsPlaying) {
  Look l;
  MouseLook* m = l.look();
  auto* gui = l.w->find_path("HUD")->get_component<InGameGUI>();
  for (int mode : {-1, 1, 2}) {
    SCOPED_TRACE(mode);
    gui->Mode = mode;
    const sl::Quat before = l.w->find_path("Player")->transform().rotation();
    const float yaw = m->rotationXtemp;
    l.drag({640, 360}, {300, 0});
    EXPECT_FLOAT_EQ(m->rotationXtemp, yaw);
    EXPECT_LT(sl::quat_angle(before, l.w->find_path("Player")->transform().rotation()), 1e-3f);
  }
}
