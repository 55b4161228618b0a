// Drag aiming of the scope, the limits it learns at the edges of the wide view, the zoom and tap
// to fire.
#include "controller_rig.h"

#include "weapons/auto_shoot.h"

using namespace mission_test;
using K = sl::InputEvent::Kind;

TEST(ControllerDrag, SensitivityFollowsTheScopeFieldOfViewAndTheStoredFactor) {
  // The expected angle is drag * fov / 300 * factor. Zoomed in, 100 px * 3 / 300 * 0.5 gives 0.5
  // degrees; in the wide view, -30 px * 60 / 300 * 1 gives -6.
  struct Case {
    const char* name;
    float fov;
    float sen_value;  // < 0: the key is absent
    sl::Vec2 drag;
    float yaw, pitch;
  } cases[] = {
      {"zoomed in, half factor", 3, 0.5f, {100, 0}, 0.5f, 0},
      {"wide view, full factor, left", 60, 1, {-30, 0}, -6, 0},
      {"wide view, upward", 60, 1, {0, 10}, 0, 2},
      {"no stored factor", 60, -1, {100, 100}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    // A negative factor writes nothing, so that case runs with the key absent. An absent key acts
    // as a factor of 0 and the drag turns nothing.
    if (k.sen_value >= 0) r.store->set_float("sen_value", k.sen_value);
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    c->scopeCamera->field_of_view = k.fov;
    r.drag(k.drag.x, k.drag.y);
    EXPECT_NEAR(c->rotationXtemp, k.yaw, 1e-4f);
    EXPECT_NEAR(c->rotationYtemp, k.pitch, 1e-4f);
    // This holds in the case without a stored factor too, where the sensitivity is 0.2 yet the yaw
    // stays 0, so the factor is applied apart from it.
    EXPECT_NEAR(c->sensitivityX, k.fov / 300, 1e-6f);
  }
}

TEST(ControllerDrag, TheViewSettlesWhereTheDragPutItAtAnyFrameRate) {
  for (int fps : {30, 60, 144, 240}) {
    SCOPED_TRACE(fps);
    Rig r;
    r.store->set_float("sen_value", 1);
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    const float dt = 1.0f / float(fps);
    // Queues one event and steps one frame of the rate under test. The event is stamped with
    // unscaled time, and its y stays at 360 so that only the yaw changes.
    auto input = [&](K kind, float x) {
      sl::InputEvent e;
      e.kind = kind;
      e.position = {x, 360};
      e.t = r.w->time().unscaled_time;
      r.w->input().queue(e);
      r.w.step(1, dt);
    };
    input(K::touch_down, 640);
    input(K::touch_move, 740);  // 100 px at 60 degrees: 20 degrees of yaw asked for
    // fps / 2 steps of 1 / fps seconds last half a second at every rate, for instance 15 steps at
    // 30 or 120 at 240.
    r.w.step(fps / 2, dt);      // the finger rests half a second
    // rotationXtemp is the yaw asked for and rotationX the yaw that follows it. Checking both
    // tells a wrong target from a view that has not caught up.
    EXPECT_NEAR(c->rotationXtemp, 20, 1e-3f);
    EXPECT_NEAR(c->rotationX, 20, 1e-3f) << "the view caught up without further motion";
    EXPECT_NEAR(sl::quat_angle(c->scopeCamera->transform().local_rotation(), sl::quat_from_euler({0, 20, 0})), 0, 0.01f);
    input(K::touch_move, 741);  // a 1 px nudge moves the view by its own 0.2 degrees only
    r.w.step(fps / 2, dt);
    EXPECT_NEAR(c->rotationX, 20.2f, 1e-3f);
    input(K::touch_up, 741);
  }
}

TEST(ControllerDrag, TheViewNeverPitchesPastVertical) {
  // At 0.2 degrees per pixel, 4000 px ask for 800 degrees, far past the limit of 80 in either
  // direction.
  for (float dy : {4000.0f, -4000.0f}) {
    SCOPED_TRACE(dy);
    Rig r;
    r.store->set_float("sen_value", 1);
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    for (int i = 0; i < 10; ++i) r.drag(0, dy / 10);
    r.step(30);
    EXPECT_LE(std::abs(c->rotationYtemp), 80.0f);
    const sl::Transform& cam = c->scopeCamera->transform();
    // The camera's up vector keeps a positive y while the pitch is short of vertical: at 80
    // degrees it is about 0.17. Past 90 it would turn negative.
    EXPECT_GT((cam.rotation() * sl::Vec3(0, 1, 0)).y, 0.1f) << "the world stays the right way up";
    // 100 px back are worth 20 degrees, which brings 80 down to 60. Had the target kept the
    // excess, this drag would not get it below 80.
    r.drag(0, -dy / 40);  // and the way back answers at once, with no slack to wind off
    EXPECT_LT(std::abs(c->rotationYtemp), 80.0f);
  }
}

TEST(ControllerDrag, AutoShotStopsDragsAndTaps) {
  Rig r;
  r.store->set_float("sen_value", 1);
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  // The flag is a static member, so it applies to the controller without being set on any object.
  auto_shoot::is_auto_shot = true;
  const int ammo = r.weapon()->ammoCount;
  r.drag(50, 0);
  r.tap();
  EXPECT_EQ(c->rotationXtemp, 0);
  EXPECT_EQ(r.weapon()->ammoCount, ammo);
}

TEST(ControllerDrag, AimLockOfAnEarlierMissionIsLifted) {
  Rig r;
  r.store->set_float("sen_value", 1);
  // Set before the scene loads, so loading or starting the mission has to clear it. Setting it
  // afterwards would test something else.
  AMBGameController::once_once = true;  // left set by a tutorial that never completed
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.drag(30, 0);
  EXPECT_GT(sl::quat_angle(c->scopeCamera->transform().local_rotation(), sl::quat_identity()), 1)
      << "the scope must turn in a new mission";
}

// Drags right in strokes of small moves until the condition holds.
template <class F>
static bool drag_right_until(Rig& r, F done, int strokes = 20) {
  // One stroke makes 20 moves of 25 px, from x 200 to 700: 500 px, or 100 degrees in the wide view
  // at factor 1. The condition is tested after each move, so the caller sees the state as it was
  // when it first held. The finger is lifted on both ways out, or the next stroke would begin with
  // a touch still down.
  for (int s = 0; s < strokes; ++s) {
    r.finger(K::touch_down, 200, 360);
    for (int i = 1; i <= 20; ++i) {
      r.finger(K::touch_move, 200 + 25.0f * float(i), 360);
      if (done()) {
        r.finger(K::touch_up, 200 + 25.0f * float(i), 360);
        return true;
      }
    }
    r.finger(K::touch_up, 700, 360);
  }
  return false;
}

TEST(ControllerLimits, RightEdgeOfTheWideViewBecomesTheYawLimitForLaterDrags) {
  Rig r;
  r.store->set_float("sen_value", 1);
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  // firstXMax is true while the right limit is unlearned and turns false once the edge has been
  // reached.
  ASSERT_TRUE(drag_right_until(r, [&] { return !c->firstXMax; }));
  const float limit = c->xMaxLimit;
  EXPECT_FLOAT_EQ(limit, c->rotationXtemp) << "the target yaw at the moment the aim reached the edge";
  EXPECT_GT(limit, 30);
  EXPECT_LE(c->positionOnScreen.x, 1280);
  // Together with the check above, this puts the edge in the last 5 px of a view 1280 px wide.
  EXPECT_GT(c->tempX, 1275);

  // A condition that never holds uses up both strokes, asking for some 200 degrees more. The false
  // result is expected and ignored.
  drag_right_until(r, [] { return false; }, 2);
  EXPECT_FLOAT_EQ(c->rotationXtemp, limit) << "later drags to the right are clamped";
  EXPECT_TRUE(c->firstXMin) << "the other limits are still unlearned";
  EXPECT_TRUE(c->firstYMax);

  // Moving on to the next waypoint keeps the learned limit.
  r.kill_all("W1");
  // Both parts are needed: the limit has to be tried after the arrival at W2, with the player
  // standing still.
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("W2") && !c->playerMoving; }));
  drag_right_until(r, [] { return false; }, 1);
  EXPECT_FLOAT_EQ(c->rotationXtemp, limit);
}

TEST(ControllerLimits, AimingIntoTheSkyLearnsNothingAndLeavesTheMarker) {
  Rig r;
  r.store->set_float("sen_value", 1);
  AMBGameController* c = r.load("mission_rail");
  // With the wall gone the aim has nothing to strike there, so no screen position can be worked
  // out and no edge found.
  r.w->destroy(*r.w->find("Wall"));
  r.start_mission();
  const sl::Vec3 marker = c->positionOnScreen;
  drag_right_until(r, [] { return false; }, 3);
  // Three strokes ask for about 300 degrees, so a yaw beyond 100 shows that no limit was clamping
  // it.
  EXPECT_GT(c->rotationXtemp, 100);
  EXPECT_TRUE(c->firstXMax);
  EXPECT_TRUE(c->firstXMin);
  EXPECT_EQ(c->positionOnScreen, marker);
}

TEST(ControllerZoom, FieldOfViewAnimatesInAndSnapsOut) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  sl::Camera* scope = c->scopeCamera.get();
  ASSERT_FLOAT_EQ(scope->field_of_view, 60);

  c->ZoomPressed();
  EXPECT_TRUE(scope->enabled());
  EXPECT_TRUE(c->scopePanel->active_self());
  EXPECT_FALSE(c->unscopePanel->active_self());
  // 14 frames take 14 * 4 = 56 degrees off 60 and leave 4. Another full step would give 0, so the
  // last one stops at 3 and clears changeFov.
  r.step(14);  // 4 degrees per 0.02 s frame
  EXPECT_NEAR(scope->field_of_view, 4, 1e-3f);
  EXPECT_TRUE(c->changeFov);
  r.step();
  EXPECT_FLOAT_EQ(scope->field_of_view, 3);
  EXPECT_FALSE(c->changeFov);

  // In then out within 0.2 s: the zoom-out lands on 60 degrees on its first frame.
  c->UnZoomPressed();
  c->ZoomPressed();
  r.step(5);
  c->UnZoomPressed();
  r.step();
  EXPECT_FLOAT_EQ(scope->field_of_view, 60);
  EXPECT_FALSE(scope->enabled());
  EXPECT_TRUE(c->main_camaera->get_component<sl::Camera>()->enabled());
  EXPECT_FALSE(c->scopePanel->active_self());
}

TEST(ControllerTap, FiresOnlyForATouchThatDidNotMoveWhileTheGameRuns) {
  struct Case {
    const char* name;
    bool drag;
    float time_scale;
    bool over;
    int shots;
  } cases[] = {
      {"still tap", false, 1, false, 1},
      {"drag", true, 1, false, 0},
      {"time frozen", false, 0, false, 0},
      {"mission over", false, 1, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    c->isGameOver = k.over;
    // The pause slot is asked for in every case. A scale of 1 leaves time running and 0 freezes
    // it, so one line serves the whole table.
    r.w->clock().request(sl::ClockRequest::pause, k.time_scale);
    const int ammo = r.weapon()->ammoCount;
    if (k.drag) r.drag(40, 0);
    else r.tap();
    // Shots are counted by the ammunition used up, which must stay unchanged in the refused cases.
    EXPECT_EQ(ammo - r.weapon()->ammoCount, k.shots);
  }
}

TEST(ControllerTap, LongStillPressFiresWhenLifted) {
  Rig r;
  r.load("mission_rail");
  r.start_mission();
  const int ammo = r.weapon()->ammoCount;
  r.finger(K::touch_down, 640, 360);
  r.step(100);
  // However long the finger rests, nothing fires yet: the shot is decided when it lifts.
  EXPECT_EQ(r.weapon()->ammoCount, ammo);
  r.finger(K::touch_up, 640, 360);
  EXPECT_EQ(r.weapon()->ammoCount, ammo - 1);
}

TEST(ControllerAim, PointerDrivesTheAimAndTheFreeLookWhereTheWaypointAllowsIt) {
  struct Case {
    bool look_at_enemies;
    bool turns;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.look_at_enemies);
    Rig r;
    r.load("mission_rail");
    AMBWaypoint* w1 = r.waypoint("W1");
    // The waypoint is set up before the mission starts, so its settings are in place for the first
    // touch.
    w1->lookAtEnemies = k.look_at_enemies;
    w1->freeLook = 10;
    r.start_mission();
    r.finger(K::touch_down, 320, 540);
    AMBPlayer* p = r.player();
    EXPECT_FLOAT_EQ(p->aimPosition.x, 320);
    EXPECT_FLOAT_EQ(p->aimPosition.y, 540);
    // A quarter of the width left and a quarter of the height up, doubled, times 10 degrees.
    EXPECT_NEAR(p->freeLookDirection.x, -5, 1e-4f);
    EXPECT_NEAR(p->freeLookDirection.y, 5, 1e-4f);
    // Looking up is a negative pitch, so a look direction of (-5, 5) becomes the angles (-5, -5,
    // 0). With lookAtEnemies on, the direction is still worked out but the player does not turn.
    const sl::Quat expected = k.turns ? sl::quat_from_euler({-5, -5, 0}) : sl::quat_identity();
    EXPECT_NEAR(sl::quat_angle(p->transform().rotation(), expected), 0, 0.01f);
    r.finger(K::touch_up, 320, 540);
  }
}

TEST(ControllerAim, AimStaysOnTheScreen) {
  Rig r;
  r.load("mission_rail");
  r.start_mission();
  // Both coordinates lie outside the 1280 by 720 screen: x is raised from -50 to 0 and y lowered
  // from 900 to 720.
  r.finger(K::touch_down, -50, 900);
  EXPECT_FLOAT_EQ(r.player()->aimPosition.x, 0);
  EXPECT_FLOAT_EQ(r.player()->aimPosition.y, 720);
  r.finger(K::touch_up, -50, 900);
}

TEST(ControllerTap, AWobblingFingerStillTaps) {
  // The last two cases show that the tolerance grows with the screen: 15 px is a tap at 2400 by
  // 1080 and a drag at 1280 by 720. A fixed number of pixels would fail one of them.
  struct Case {
    const char* name;
    int width, height;
    float wobble;  // pixels the finger wanders before it lifts
    int shots;
  } cases[] = {
      {"1 px", 1280, 720, 1, 1},
      {"10 px", 1280, 720, 10, 1},
      {"a real drag", 1280, 720, 30, 0},
      {"15 px on a sharper screen", 2400, 1080, 15, 1},
      {"the same 15 px on a small one", 1280, 720, 15, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.w->set_screen_size(k.width, k.height);
    r.load("mission_rail");
    r.start_mission();
    const int ammo = r.weapon()->ammoCount;
    r.finger(K::touch_down, 640, 360);
    // The factors 0.6 and 0.8 make the straight distance equal to the wobble: 10 px becomes (6,
    // 8), whose length is 10.
    r.finger(K::touch_move, 640 + k.wobble * 0.6f, 360 + k.wobble * 0.8f);
    r.finger(K::touch_move, 640, 360);  // back where it began: the farthest point decides
    r.finger(K::touch_up, 640, 360);
    EXPECT_EQ(ammo - r.weapon()->ammoCount, k.shots);
  }
}

TEST(ControllerTap, ATouchThatBeganWhileTimeStoodStillIsNoShot) {
  // The finger that pressed start or resume went down while the game was frozen.
  Rig r;
  r.load("mission_rail");
  r.start_mission();
  const int ammo = r.weapon()->ammoCount;
  r.w->clock().request(sl::ClockRequest::pause, 0);
  r.finger(K::touch_down, 640, 360);
  // Time runs again before the finger lifts, so checking the clock at the lift alone would let
  // this shot through. What counts is the moment the touch began.
  r.w->clock().release(sl::ClockRequest::pause);
  r.finger(K::touch_up, 640, 360);
  EXPECT_EQ(r.weapon()->ammoCount, ammo);
  r.tap();  // the next tap fires at once: no permit to wait for
  EXPECT_EQ(r.weapon()->ammoCount, ammo - 1);
}
