#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actors/actors_support.h"
#include "actors/array_start_pos.h"
#include "actors/bird_movement_1.h"
#include "actors/enemy_effect_controller.h"
#include "engine/core/log.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/player_damage_controller.h"
#include "support/test_world.h"

using actors_test::run_for;
using actors_test::sent;

namespace {

// A bird 10 units up, three points to cruise between, the player's camera below it and the
// close-up effect with its fade.
struct Sky {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
  explicit Sky(const std::function<void(sl::World&)>& before_start = {}) {
    w.load("birds");
    if (before_start) before_start(*w);
    w.step(2);
  }
  ~Sky() { golden_effect_controller::is_golden_bullet = false; }
  bird_movement_1* bird() {
    sl::SceneObject* o = w->find("Bird");
    return o ? o->get_component<bird_movement_1>() : nullptr;
  }
  sl::Vec3 at() { return w->find("Bird")->transform().position(); }
  void alarm() { w->send_message(*w->find("Bird"), "start_shooting", {}, sl::Receiver::required); }
  // Steps frames until `done` holds, at most `seconds` of real time.
  bool run_until(const std::function<bool()>& done, float seconds = 30) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (done()) return true;
      w.step(1);
    }
    return done();
  }
  float scale() { return w->time().time_scale; }
  bool slowed() { return w->clock().holds(enemy_effect_controller::k_clock); }
};

int warnings_about_points() {
  int n = 0;
  for (const auto& l : sl::log::captured())
    if (l.find("bird_moving_container") != std::string::npos) ++n;
  return n;
}

TEST(Bird, CruisesFromPointToPointAtTheLevelsSpeed) {
  Sky s;
  const sl::Vec3 from = s.at();
  run_for(s.w, 1.0f);
  EXPECT_NEAR(sl::distance(from, s.at()), 4.0f, 0.1f);
  int changes = 0;
  for (int last = s.bird()->current_pt, i = 0; i < 60 * 30; ++i) {
    s.w.step(1);
    if (s.bird()->current_pt != last) ++changes;
    last = s.bird()->current_pt;
    ASSERT_GE(last, 1);  // never the container itself
  }
  EXPECT_GE(changes, 3);
}

// With fewer than two points the draw has no answer: the bird keeps to what it has and says so once.
TEST(Bird, WithFewerThanTwoPointsItKeepsToWhatItHas) {
  for (int points : {1, 0}) {
    SCOPED_TRACE(points);
    sl::log::clear_captured();
    Sky s([&](sl::World& w) {
      w.find_path("Points/P2")->set_active(false);
      if (points == 0) w.find_path("Points/P1")->set_active(false);
    });
    const sl::Vec3 from = s.at();
    run_for(s.w, 20.0f);
    EXPECT_EQ(warnings_about_points(), 1);
    if (points == 1) {
      EXPECT_TRUE(s.bird()->is_moving);
      EXPECT_LT(sl::distance(s.at(), s.w->find_path("Points/P1")->transform().position()), 10.0f);  // circling it
    } else {
      EXPECT_FALSE(s.bird()->is_moving);
      EXPECT_EQ(s.at(), from);
    }
    s.alarm();  // it still dives
    EXPECT_TRUE(s.bird()->attack_mode);
  }
}

TEST(Bird, ASecondAlarmDoesNotRestartTheDive) {
  Sky s;
  s.alarm();
  const sl::Vec3 target = s.bird()->final_target;
  EXPECT_EQ(target, sl::Vec3(0, 1.6f, 0));  // where the camera was
  run_for(s.w, 0.5f);
  const float left = sl::distance(s.at(), target);
  s.w->find("Player")->transform().set_position({8, 0, 0});
  s.alarm();
  s.w.step(1);
  EXPECT_TRUE(s.bird()->attack_mode);
  EXPECT_EQ(s.bird()->final_target, target);
  EXPECT_LT(sl::distance(s.at(), target), left);
}

// The whole attack: the close-up slows time to 0.2 when the bird is near, the kill follows the
// fade, and the player is killed with time back at 1. Without a fade the kill still comes.
TEST(Bird, AttackSlowsTimeAndEndsWithThePlayerKilledAndTimeBackToOne) {
  for (bool fade : {true, false}) {
    SCOPED_TRACE(fade ? "fade" : "no fade");
    Sky s([&](sl::World& w) {
      if (!fade) w.find("Effect")->get_component<enemy_effect_controller>()->fade_in_object = nullptr;
    });
    s.alarm();
    ASSERT_TRUE(s.run_until([&] { return s.bird()->is_effect_called; }));
    EXPECT_LT(sl::distance(s.at(), sl::Vec3(0, 1.6f, 0)), 2.0f);
    EXPECT_FLOAT_EQ(s.scale(), 0.2f);
    EXPECT_EQ(sent(*s.w, "start_the_effect").size(), 1u);
    EXPECT_EQ(s.w->find_path("Canvas/Fade")->active_self(), fade);

    ASSERT_TRUE(s.run_until([&] { return s.bird()->player_killed; }));
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
    EXPECT_FALSE(s.slowed());
    EXPECT_EQ(sent(*s.w, "start_the_effect").size(), 2u);  // below 2 units and below 0.5
    EXPECT_EQ(sent(*s.w, "start_killing_player").size(), 1u);
    EXPECT_EQ(sent(*s.w, "hide_gun").size(), 1u);
    ASSERT_EQ(sent(*s.w, "kill_the_player").size(), 1u);
    EXPECT_EQ(sent(*s.w, "kill_the_player")[0].to, "Player");

    run_for(s.w, 2.0f);
    EXPECT_TRUE(s.w->find("Player")->get_component<player_damage_controller>()->is_player_dead);
    s.alarm();  // the player is dead; no second dive, no second kill
    run_for(s.w, 10.0f);
    EXPECT_EQ(sent(*s.w, "kill_the_player").size(), 1u);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  }
}

// A bird fast enough to pass both distances between two tests sends both calls in that test.
TEST(Bird, AFastDiverSendsBothCallsInOneTest) {
  Sky s([](sl::World& w) { w.find("Env")->get_component<array_start_pos>()->speed_of_chasing = 100; });
  s.alarm();
  ASSERT_TRUE(s.run_until([&] { return !s.bird()->attack_mode; }, 2));
  auto calls = sent(*s.w, "start_the_effect");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].frame, calls[1].frame);
}

// The slow motion of a close-up never outlives it.
TEST(Bird, SlowMotionEndsWhenTheBirdOrTheEffectGoesOrTheSceneChanges) {
  for (const char* what : {"Bird", "Effect", "scene"}) {
    SCOPED_TRACE(what);
    Sky s;
    s.alarm();
    ASSERT_TRUE(s.run_until([&] { return s.bird()->is_effect_called; }));
    ASSERT_FLOAT_EQ(s.scale(), 0.2f);
    if (std::string(what) == "scene")
      s.w.load("barrel");
    else
      s.w->destroy(*s.w->find(what));
    s.w.step(2);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
    EXPECT_FALSE(s.slowed());
    EXPECT_EQ(sent(*s.w, "kill_the_player").size(), 0u);
  }
}

// Two birds diving one after the other: the close-up stays the first's; the second's calls are
// ignored, it cruises on after its dive, and its going never lifts the first's slow motion.
TEST(Bird, ASecondDiverNeverTakesOrEndsTheRunningCloseUp) {
  for (bool remove_second : {false, true}) {
    SCOPED_TRACE(remove_second ? "the second bird removed after its call" : "the second bird dives to its end");
    Sky s([](sl::World& w) {
      sl::SceneObject& second = w.create_object("Bird2");
      second.transform().set_position({0, 10, 10.5f});
      second.add_component<bird_movement_1>();
    });
    auto* second = s.w->find("Bird2")->get_component<bird_movement_1>();
    auto* effect = s.w->find("Effect")->get_component<enemy_effect_controller>();
    s.alarm();
    s.w->send_message(*s.w->find("Bird2"), "start_shooting", {}, sl::Receiver::required);
    ASSERT_TRUE(s.run_until([&] { return second->is_effect_called; }));
    ASSERT_TRUE(s.bird()->is_effect_called) << "the first came in first";
    EXPECT_EQ(effect->enemy_anim.get(), s.bird()->anim.get()) << "the close-up stays the first bird's";
    EXPECT_FLOAT_EQ(s.scale(), 0.2f);
    if (remove_second) {
      s.w->destroy(*s.w->find("Bird2"));
      s.w.step(2);
      EXPECT_FLOAT_EQ(s.scale(), 0.2f) << "the first's close-up still runs";
    } else {
      ASSERT_TRUE(s.run_until([&] { return !second->attack_mode; }));
      EXPECT_TRUE(second->is_moving) << "no close-up for it: it cruises on";
    }
    ASSERT_TRUE(s.run_until([&] { return s.bird()->player_killed; }));
    run_for(s.w, 1.0f);
    EXPECT_EQ(sent(*s.w, "start_killing_player").size(), 1u);
    EXPECT_EQ(sent(*s.w, "kill_the_player").size(), 1u);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
    EXPECT_FALSE(s.slowed());
  }
}

TEST(Bird, FreezesWhileTheKillCameraRunsAndDivesWhenItEnds) {
  Sky s;
  golden_effect_controller::is_golden_bullet = true;
  const sl::Vec3 cruising = s.at();
  run_for(s.w, 0.5f);
  EXPECT_EQ(s.at(), cruising);
  s.alarm();  // a shot's alarm in the kill camera
  s.w->find("Player")->transform().set_position({5, 0, 0});  // the camera is back with the player
  run_for(s.w, 0.5f);
  EXPECT_EQ(s.at(), cruising);
  golden_effect_controller::is_golden_bullet = false;
  s.w.step(1);
  EXPECT_TRUE(s.bird()->attack_mode);
  EXPECT_EQ(s.bird()->final_target, sl::Vec3(5, 1.6f, 0));

  run_for(s.w, 0.5f);
  golden_effect_controller::is_golden_bullet = true;  // a kill camera mid-dive
  const sl::Vec3 diving = s.at();
  run_for(s.w, 0.5f);
  EXPECT_EQ(s.at(), diving);
}

}  // namespace
