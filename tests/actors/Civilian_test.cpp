#include <gtest/gtest.h>

#include <string>

#include "actors/Civilian.h"
#include "actors/actors_support.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "mission/AMBGameController.h"
#include "mission/AMBWaypoint.h"
#include "mission/HitEvent.h"
#include "support/test_world.h"

using actors_test::run_for;

namespace {

// Two civilians listed at the player's waypoint: "Walker" 12 units from its target, "Stander"
// exactly 1 unit from its own.
struct Street {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
  Street() {
    w.load("civilians");
    w.step(2);
  }
  Civilian* civ(const char* name) {
    sl::SceneObject* o = w->find(name);
    return o ? o->get_component<Civilian>() : nullptr;
  }
  Ambush::AMBGameController* gc() { return w->find("Env")->get_component<Ambush::AMBGameController>(); }
  Ambush::AMBWaypoint* w1() { return w->find_path("Env/W1")->get_component<Ambush::AMBWaypoint>(); }
  bool listed(const char* name) {
    for (auto& c : w1()->civilians)
      if (c && c->name() == name) return true;
    return false;
  }
  // A round into the civilian's body, as the rifle shot hands it over.
  void shoot(const char* name) {
    Ambush::HitEvent hit;
    hit.collider = w->find_path(std::string(name) + "/Body");
    ASSERT_TRUE(hit.collider);
    ASSERT_EQ(Ambush::deliver_hit(hit), w->find(name));
  }
};

TEST(Civilian, HiddenUntilSentThenShownAndWalking) {
  Street s;
  EXPECT_FALSE(s.w->find_path("Walker/Body")->active_self());
  s.civ("Walker")->start_moving();
  EXPECT_TRUE(s.w->find_path("Walker/Body")->active_self());
  EXPECT_TRUE(s.civ("Walker")->can_move);
  const float x0 = s.w->find("Walker")->transform().position().x;
  run_for(s.w, 0.5f);
  EXPECT_NEAR(s.w->find("Walker")->transform().position().x - x0, 2.5f, 0.1f);  // 5 units a second
}

TEST(Civilian, ShotCivilianLeavesTheListMarksTheHudAndIsGoneThreeSecondsLater) {
  Street s;
  s.gc()->civiliansLeft = 2;
  s.civ("Walker")->start_moving();
  run_for(s.w, 0.5f);
  s.shoot("Walker");
  s.w.step(1);

  EXPECT_FALSE(s.listed("Walker"));
  EXPECT_TRUE(s.listed("Stander"));
  EXPECT_EQ(s.gc()->civiliansLeft, 1);
  EXPECT_EQ(s.w->find("Walker")->tag(), "Untagged");
  EXPECT_FALSE(s.civ("Walker")->can_move);
  EXPECT_EQ(s.w->find("Walker")->get_component<sl::Animator>()->current_state(), "fall");
  // The miss marker shows, over the civilian's marked point.
  EXPECT_TRUE(s.w->find_path("Canvas/MissLife")->active_self());
  const sl::Vec3 want = sl::Camera::main(*s.w)->world_to_screen_point(s.w->find_path("Walker/Head")->transform().position());
  const sl::Vec3 cross = s.w->find_path("Canvas/Cross")->transform().position();
  EXPECT_NEAR(cross.x, want.x, 0.5f);
  EXPECT_NEAR(cross.y, want.y, 0.5f);

  run_for(s.w, 2.8f);
  EXPECT_NE(s.w->find("Walker"), nullptr);
  run_for(s.w, 0.3f);
  EXPECT_EQ(s.w->find("Walker"), nullptr);
}

TEST(Civilian, OneUnitFromItsTargetItStandsThenVanishes) {
  Street s;
  s.gc()->civiliansLeft = 2;
  Civilian* c = s.civ("Stander");
  c->start_moving();
  s.w.step(1);
  EXPECT_FALSE(c->can_move);
  EXPECT_EQ(s.w->find("Stander")->get_component<sl::Animator>()->current_state(), "stand");
  run_for(s.w, 2.9f);
  EXPECT_TRUE(s.listed("Stander"));
  run_for(s.w, 0.2f);  // 3 s: off the list
  EXPECT_FALSE(s.listed("Stander"));
  EXPECT_EQ(s.gc()->civiliansLeft, 1);
  EXPECT_NE(s.w->find("Stander"), nullptr);
  run_for(s.w, 1.0f);  // and gone a second later
  EXPECT_EQ(s.w->find("Stander"), nullptr);
}

TEST(Civilian, ReachesSafetyWalksBackAndIsGoneAtItsSpawnPoint) {
  Street s;
  s.gc()->civiliansLeft = 2;
  s.civ("Walker")->start_moving();
  run_for(s.w, 2.3f);  // 11 of its 12 units
  EXPECT_FALSE(s.listed("Walker"));
  EXPECT_EQ(s.gc()->civiliansLeft, 1);
  EXPECT_TRUE(s.civ("Walker")->is_backing);
  EXPECT_EQ(s.w->find("Walker")->tag(), "Untagged");
  run_for(s.w, 1.7f);  // 10 units back of 11
  ASSERT_NE(s.w->find("Walker"), nullptr);
  run_for(s.w, 0.4f);
  EXPECT_EQ(s.w->find("Walker"), nullptr);
}

// However it leaves, a civilian comes off the list once: the count of the civilians left falls
// by one, also when it is shot after it reached safety, after it stood still, or twice.
struct OnceCase {
  const char* label;
  const char* who;
  float before_shot;  // seconds after it set off
  int shots;
  friend void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.label; }
};

class CivilianLeavesOnce : public ::testing::TestWithParam<OnceCase> {};

TEST_P(CivilianLeavesOnce, TheCountFallsByOne) {
  const OnceCase& c = GetParam();
  Street s;
  s.gc()->civiliansLeft = 2;
  s.civ(c.who)->start_moving();
  run_for(s.w, c.before_shot);
  for (int i = 0; i < c.shots; ++i) {
    s.shoot(c.who);
    s.w.step(1);
  }
  run_for(s.w, 3.5f);  // past every way out it still had
  EXPECT_EQ(s.gc()->civiliansLeft, 1);
  EXPECT_FALSE(s.listed(c.who));
  EXPECT_TRUE(s.w->find_path("Canvas/MissLife")->active_self());
}

INSTANTIATE_TEST_SUITE_P(Ways, CivilianLeavesOnce,
                         ::testing::Values(OnceCase{"shot_walking_back", "Walker", 2.5f, 1},
                                           OnceCase{"shot_after_standing", "Stander", 3.5f, 1},
                                           OnceCase{"shot_twice", "Walker", 0.5f, 2},
                                           OnceCase{"shot_standing_then_its_time_runs_out", "Stander", 1.0f, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
