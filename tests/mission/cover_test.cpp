// Cover: the hide button offered on arrival, the steps into cover and back, the hide input, a
// cover that is destroyed, and setting off from cover.
#include "cover_rig.h"

using namespace cover_test;

namespace {

bool in_cover(CoverRig& r) {
  return distance(r.player_at(), r.cover()->transform()) < 1e-3f && angle(r.player_at(), r.cover()->transform()) < 0.1f &&
         r.player()->hidingObject.get() == r.cover();
}
bool at_waypoint(CoverRig& r, const std::string& wp) {
  return distance(r.player_at(), r.waypoint(wp)->transform()) < 1e-3f && !r.player()->hidingObject;
}
float flip(CoverRig& r) { return r.hide_button()->transform().local_scale().y; }

}  // namespace

TEST(Cover, AutoHideArrivalTakesCoverWithinHalfASecondAndTheClickLeavesIt) {
  CoverRig r;
  r.player()->autoHide = true;
  r.step();  // the first frame arrives at W1
  ASSERT_TRUE(r.hide_button()->active_self());
  r.step(25);
  EXPECT_TRUE(in_cover(r));
  EXPECT_FLOAT_EQ(flip(r), -1) << "the icon shows the way out";
  EXPECT_EQ(r.hide_clicks(), std::vector<std::string>{"StopHiding"});

  r.start_mission();
  r.click_hide();
  r.step(25);
  EXPECT_TRUE(at_waypoint(r, "W1"));
  EXPECT_TRUE(r.hide_button()->active_self());
  EXPECT_FLOAT_EQ(flip(r), 1);
  EXPECT_EQ(r.hide_clicks(), std::vector<std::string>{"StartHiding"});
  r.click_hide();
  r.step(25);
  EXPECT_TRUE(in_cover(r)) << "and the click takes it again";
}

TEST(Cover, TheHideButtonTakesAndLeavesCoverInBothModes) {
  // Without autoHide pressing hides and releasing comes back; with it the player leans out while
  // the button is held and goes back into cover on release.
  for (bool auto_hide : {false, true}) {
    SCOPED_TRACE(auto_hide);
    CoverRig r;
    r.player()->autoHide = auto_hide;
    r.start_mission();
    EXPECT_EQ(in_cover(r), auto_hide) << "on arrival";
    if (!auto_hide) {
      EXPECT_EQ(r.hide_clicks(), std::vector<std::string>{"StartHiding"});
    }
    r.hide_key(true);
    r.step(25);
    EXPECT_EQ(in_cover(r), !auto_hide) << "held";
    r.hide_key(false);
    r.step(25);
    EXPECT_EQ(in_cover(r), auto_hide) << "released";
  }
}

TEST(Cover, InCoverTheButtonShotIsNotFired) {
  for (bool hiding : {true, false}) {
    SCOPED_TRACE(hiding);
    CoverRig r;
    r.player()->autoHide = hiding;
    r.start_mission();
    ASSERT_EQ(in_cover(r), hiding);
    r.ctrl()->canTapAnywhereOnScreen = true;
    const int ammo = r.player()->current()->ammoCount;
    sl::InputEvent e;
    e.kind = sl::InputEvent::Kind::mouse_down;
    e.position = {640, 360};
    e.t = r.w->time().unscaled_time;
    r.w->input().queue(e);
    r.step();
    EXPECT_EQ(r.player()->current()->ammoCount, hiding ? ammo : ammo - 1);
  }
}

TEST(Cover, ADestroyedCoverBringsThePlayerBackOnceAndLetsItAct) {
  for (bool auto_hide : {false, true}) {
    SCOPED_TRACE(auto_hide);
    CoverRig r;
    r.player()->autoHide = auto_hide;
    r.start_mission();
    if (!auto_hide) r.click_hide();
    r.step(25);
    ASSERT_TRUE(in_cover(r));

    r.cover()->set_active(false);
    r.step(26);
    EXPECT_TRUE(at_waypoint(r, "W1"));
    EXPECT_FALSE(r.hide_button()->active_self());
    EXPECT_TRUE(r.hide_clicks().empty());

    // Nothing keeps pulling the player to the waypoint: a turn of the player stays.
    r.player_at().set_euler_angles({0, 40, 0});
    r.step(30);
    EXPECT_NEAR(r.player_at().euler_angles().y, 40, 0.01f);
    // The hide button does nothing without a cover.
    r.hide_key(true);
    r.hide_key(false);
    r.step(25);
    EXPECT_TRUE(distance(r.player_at(), r.waypoint("W1")->transform()) < 1e-3f);
    EXPECT_FALSE(r.player()->hidingObject);
  }
}

TEST(Cover, ACoverGoneBeforeArrivalIsNotOffered) {
  CoverRig r;
  r.player()->autoHide = true;
  r.cover()->set_active(false);
  r.start_mission();
  EXPECT_TRUE(at_waypoint(r, "W1"));
  EXPECT_FALSE(r.hide_button()->active_self());
  EXPECT_TRUE(r.hide_clicks().empty());
}

TEST(Cover, StartHidingWithoutACoverLeavesNoWayOutOfIt) {
  CoverRig r;
  r.start_mission();
  AMBGameController* c = r.ctrl();
  c->currentWaypoint = r.waypoint("W2");  // W2 has no cover
  r.player_at().set_position(r.waypoint("W2")->transform().position());
  c->start_hiding();
  r.step(25);
  EXPECT_FALSE(r.hide_button()->active_self());
  EXPECT_TRUE(r.hide_clicks().empty());
  EXPECT_FALSE(r.player()->hidingObject);
}

TEST(Cover, SettingOffFromCoverStepsOutFirstAndIsNeverPulledBack) {
  CoverRig r;
  r.player()->autoHide = true;
  r.start_mission();
  ASSERT_TRUE(in_cover(r));
  AMBGameController* c = r.ctrl();
  for (size_t i = 0; i < 2; ++i) r.soldier("W1", 0)->damage_is(500);
  ASSERT_TRUE(r.waypoint("W1")->enemies.empty());

  // W1's moveDelay is 0: the step out of cover and the move would otherwise run together.
  // The step out goes back (toward -z), the walk forward: once forward, never back again.
  float last = r.player_at().position().z;
  bool walking = false, pulled_back = false, shown_on_the_way = false;
  for (int i = 0; i < 400 && c->currentWaypoint.get() != r.waypoint("W2"); ++i) {
    r.step();
    const float z = r.player_at().position().z;
    if (walking && z < last - 1e-4f) pulled_back = true;
    if (z > last + 1e-4f) walking = true;
    last = z;
    if (c->playerMoving && r.hide_button()->active_self()) shown_on_the_way = true;
  }
  ASSERT_EQ(c->currentWaypoint.get(), r.waypoint("W2"));
  EXPECT_FALSE(pulled_back) << "a step back to the waypoint left must not run after setting off";
  EXPECT_FALSE(shown_on_the_way);
  EXPECT_FALSE(r.player()->hidingObject);
  EXPECT_NEAR(distance(r.player_at(), r.waypoint("W2")->transform()), 0, 0.5f);
  // W2 has no cover: the button stays hidden and offers nothing.
  r.step(30);
  EXPECT_FALSE(r.hide_button()->active_self());
  EXPECT_TRUE(r.hide_clicks().empty());
}

TEST(Cover, TheNextWaypointsCoverIsTakenOnArrival) {
  CoverRig r;
  r.player()->autoHide = true;
  sl::SceneObject& cover2 = r.w->create_object("Cover2", &r.waypoint("W2")->object());
  cover2.transform().set_position({-2, 0, 11});
  r.waypoint("W2")->hidingObject = &cover2;
  r.start_mission();
  AMBGameController* c = r.ctrl();
  for (int i = 0; i < 2; ++i) r.soldier("W1", 0)->damage_is(500);
  ASSERT_TRUE(r.step_until_at("W2"));
  r.step(25);
  EXPECT_LT(distance(r.player_at(), cover2.transform()), 1e-3f);
  EXPECT_EQ(r.player()->hidingObject.get(), &cover2);
  EXPECT_TRUE(r.hide_button()->active_self());
  EXPECT_FLOAT_EQ(flip(r), -1);
  EXPECT_EQ(r.hide_clicks(), std::vector<std::string>{"StopHiding"}) << "one action, none left from W1";
  EXPECT_FALSE(c->playerMoving);
}
