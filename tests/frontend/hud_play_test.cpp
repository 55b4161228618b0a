// The HUD in play: the fire key, the pause menu, the health and rounds displays, the slow-down
// button and the missed-civilian marker.
#include "frontend/hud_mission_fixture.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

using hud::Mission;

TEST(HudFire, KeyFFiresOnlyWhilePlaying) {
  Mission m(1, "hud_mission", 10);
  auto shots = [&] { return int(m.player()->shotCount); };
  struct Step {
    const char* what;
    std::function<void()> before;
    int shots_after_f;
  };
  const Step steps[] = {
      {"before the start tap", [] {}, 0},
      {"just after the start tap", [&] { m.start_tap(); }, 1},  // the rifle needs no permit
      {"playing", [&] { m.w.step(30, 0.02f); }, 2},
      {"paused", [&] { m.click("Canvas/PauseButton"); }, 2},
      {"just after resume", [&] { m.click("Canvas/PausePanel/Resume"); }, 3},
      {"resumed", [&] { m.w.step(30, 0.02f); }, 4},
      {"time frozen by someone else", [&] { m.w->clock().request(sl::ClockRequest::kill_camera, 0); }, 4},
  };
  for (const Step& s : steps) {
    s.before();
    m.key("F");
    EXPECT_EQ(shots(), s.shots_after_f) << s.what;
  }
  EXPECT_FALSE(m.shown("Canvas/Tut"));  // the first shot hides the hint
}

TEST(HudFire, RefusedShotLeavesTheHintAlone) {
  Mission m;
  m.gui()->DoShoot();
  EXPECT_TRUE(m.shown("Canvas/Tut"));
  EXPECT_EQ(m.player()->shotCount, 0);
}

TEST(HudPause, PauseAndResume) {
  Mission m;
  m.start_tap();
  m.click("Canvas/PauseButton");
  m.gui()->paused_btn_pressed();  // twice without resuming
  EXPECT_EQ(m.time_scale(), 0);
  EXPECT_EQ(m.gui()->Mode, 1);
  EXPECT_TRUE(m.shown("Canvas/PausePanel"));
  m.click("Canvas/PausePanel/Resume");
  EXPECT_EQ(m.time_scale(), 1);
  EXPECT_EQ(m.gui()->Mode, 0);
  EXPECT_FALSE(m.shown("Canvas/PausePanel"));
}

TEST(HudPause, PauseAndResumeOutsidePlayAreIgnored) {
  {
    Mission m;  // before the start tap: a resume would start an unstarted mission
    m.gui()->paused_btn_pressed();
    m.gui()->resume_pressed();
    EXPECT_EQ(m.gui()->Mode, -1);
    EXPECT_EQ(m.time_scale(), 0);
    EXPECT_FALSE(m.shown("Canvas/PausePanel"));
  }
  {
    Mission m;  // a resume while playing leaves a slow motion alone
    m.start_tap();
    m.w->clock().request(sl::ClockRequest::slow_motion, 0.25f);
    m.gui()->resume_pressed();
    EXPECT_EQ(m.time_scale(), 0.25f);
  }
}

TEST(HudDisplays, HealthBarAndShield) {
  struct Case {
    int health, health_max, damage;
    int player_health, shield;
    float fill;
  };
  const Case cases[] = {
      {100, 100, 0, 100, 0, 1},
      {100, 100, 30, 70, 0, 0.7f},
      {150, 150, 20, 100, 30, 130.0f / 150},  // surplus above 100 is shield
      {100, 100, 130, 0, 0, 0},     // never below 0
      {80, 0, 20, 60, 0, 0.75f},    // a record without its maximum yet: its health is the maximum
      {0, 0, 0, 0, 0, 0},           // nothing to divide by
  };
  for (const Case& c : cases) {
    Mission m;
    SCOPED_TRACE(testing::Message() << c.health << "/" << c.health_max << " - " << c.damage);
    m.player()->health = c.health;
    m.player()->healthMax = c.health_max;
    m.w->send_message(m.gui()->object(), "health_changes", c.damage, sl::Receiver::required);
    EXPECT_EQ(m.gui()->player_health, c.player_health);
    EXPECT_EQ(m.gui()->shield_value, c.shield);
    EXPECT_NEAR(m.get<sl::Image>("Canvas/Health")->fill_amount(), c.fill, 1e-5);
  }
}

// The rounds figure is the rifle's from the first frame on, and follows every report.
TEST(HudDisplays, FirstFrameShowsFullHealthAndTheRoundsInTheClip) {
  Mission m;
  EXPECT_EQ(m.gui()->player_health, 100);
  EXPECT_NEAR(m.get<sl::Image>("Canvas/Health")->fill_amount(), 1, 1e-5);
  auto* rec = m.w->find_component<Ambush::AMBPlayer>();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->current(), nullptr);
  EXPECT_EQ(m.get<sl::Text>("Canvas/Clip")->text, std::to_string(rec->current()->ammoCount));
  m.w->send_message(m.gui()->object(), "bullet_count_update", 7, sl::Receiver::required);
  EXPECT_EQ(m.get<sl::Text>("Canvas/Clip")->text, "7");
  EXPECT_EQ(m.store->get_int("video_watched", -1), 0);
}

TEST(HudSlowDown, ButtonReturnsWhenTheLastSlowDownEnds) {
  Mission m;
  m.start_tap();
  m.click("Canvas/SlowMo");
  EXPECT_FALSE(m.shown("Canvas/SlowMo"));
  m.w.step(250, 0.02f);  // 5 s
  m.gui()->use_slowmo();  // the medic kit slows them again while the first runs
  m.w.step(260, 0.02f);  // the first ends at 10 s
  EXPECT_FALSE(m.shown("Canvas/SlowMo"));
  m.w.step(260, 0.02f);  // the second ends at 15 s
  EXPECT_TRUE(m.shown("Canvas/SlowMo"));
}

TEST(HudMarkers, HeadShotCountsAndShowsItsNotice) {
  Mission m;
  sl::SceneObject& cue = m.w->create_object("Cues");
  m.gui()->do_headshot_things(&cue);
  m.gui()->do_headshot_things(nullptr);  // no cue player: the notice and the count still happen
  EXPECT_EQ(GameManager::headshot_count, 2);
  EXPECT_TRUE(m.shown("Canvas/HeadShot"));
  EXPECT_EQ(m.sent("play_head_shot", "Cues").size(), 1u);
}

TEST(HudMarkers, HeadShotNoticeGoesAfterItsMoment) {
  Mission m;
  m.start_tap();
  m.gui()->do_headshot_things(nullptr);
  m.w.step(50, 0.02f);  // 1 s
  m.gui()->do_headshot_things(nullptr);  // a second head shot shows it afresh
  m.w.step(60, 0.02f);
  EXPECT_TRUE(m.shown("Canvas/HeadShot")) << "1.2 s after the second";
  m.w.step(20, 0.02f);
  EXPECT_FALSE(m.shown("Canvas/HeadShot")) << "gone for the rest of the mission";
}

TEST(HudPause, EscapePausesAndResumes) {
  Mission m;
  m.key("Escape");  // before the start tap there is nothing to pause
  EXPECT_EQ(m.gui()->Mode, -1);
  m.start_tap();
  m.key("Escape");
  EXPECT_EQ(m.gui()->Mode, 1);
  EXPECT_TRUE(m.shown("Canvas/PausePanel"));
  EXPECT_EQ(m.time_scale(), 0);
  m.key("Escape");
  EXPECT_EQ(m.gui()->Mode, 0);
  EXPECT_FALSE(m.shown("Canvas/PausePanel"));
  EXPECT_EQ(m.time_scale(), 1);
}

TEST(HudMarkers, MissedCivilianMarkerFollowsItsTargetUntilHidden) {
  Mission m;
  m.start_tap();
  m.w.step(30);  // past the fire permit's wait
  sl::SceneObject& cam = m.w->create_object("Cam");
  cam.set_tag("MainCamera");
  cam.add_component<sl::Camera>();
  sl::SceneObject& target = m.w->create_object("Civilian");
  target.transform().set_position({0, 0, 10});
  auto* cross = m.get<sl::RectTransform>("Canvas/Cross");
  auto cam_point = [&] {
    sl::Vec3 p = sl::Camera::main(*m.w)->world_to_screen_point(target.transform().position());
    return sl::Vec2{p.x, p.y};
  };
  auto gap = [](sl::Vec2 a, sl::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  auto cross_point = [&] {
    sl::Vec3 p = cross->object().transform().position();
    return sl::Vec2{p.x, p.y};
  };

  m.gui()->show_miss_life(&target);
  EXPECT_TRUE(m.shown("Canvas/MissLife"));
  const sl::Vec2 first = cross_point();
  target.transform().set_position({2, 1, 10});
  m.w.step(2);
  const sl::Vec2 moved = cross_point();
  EXPECT_GT(gap(moved, first), 1.0f);  // it followed
  EXPECT_LT(gap(moved, cam_point()), 0.5f);

  m.w->destroy(target);
  m.w.step(3);
  EXPECT_NEAR(gap(cross_point(), moved), 0, 1e-3);  // keeps its last place

  m.get<sl::RectTransform>("Canvas/MissLife")->object().set_active(false);
  m.w.step(2);
  EXPECT_EQ(m.w->running_routines(*m.gui()), 0);
}
