/*
 * Drives one or two soldiers through their orders and checks movement, animation, slow-down and
 * the end of the mission. Most tests build a fresh Field, give an order through the attack
 * component, step whole frames, then compare position, flags, animator state and recorded messages
 * with values worked out from speed and time. The flags game_over and escaped belong to their
 * classes, not to one soldier, so a single arrival or a single assignment counts for all soldiers
 * at once.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "actors/actors_support.h"
#include "actors/enemy_attacking_1.h"
#include "actors/enemy_damage.h"
#include "engine/anim/animator.h"
#include "mission/AMBGameController.h"
#include "support/test_world.h"

using actors_test::run_for;
using actors_test::sent;

namespace {

// One soldier at the origin, the player 20 units behind it, markers ahead along +Z.
struct Field {
  sl::test::TestWorld w;
  // These plain pointers are fetched once, after the first two frames, and may be used only while
  // the soldier object exists.
  sl::SceneObject* soldier = nullptr;
  enemy_attacking_1* attack = nullptr;
  sl::Animator* anim = nullptr;
  Field() {
    w.load("actors_field");
    w.step(2);
    soldier = w->find("Soldier");
    attack = soldier->get_component<enemy_attacking_1>();
    anim = soldier->get_component<sl::Animator>();
  }
  sl::SceneObject* marker(const char* name) { return w->find(name); }
  sl::Vec3 at() const { return soldier->transform().position(); }
};

struct PaceCase {
  const char* marker;
  bool paces;
};

TEST(FiringPosition, OnlyAPositionBeyondTenUnitsMakesTheSoldierPace) {
  const PaceCase cases[] = {{"Near", false}, {"AtTen", false}, {"BeyondTen", true}};
  for (const auto& c : cases) {
    // A new field for each case, since a saved position changes the soldier's target and animator
    // and would carry over into the next case. The target is stored in all three cases, so
    // can_walk is what tells a pacing soldier from a standing one.
    Field f;
    f.attack->SaveNextPosition(f.marker(c.marker));
    f.w.step(1);
    EXPECT_EQ(f.attack->can_walk, c.paces) << c.marker;
    EXPECT_EQ(f.anim->get_bool("run"), c.paces) << c.marker;
    EXPECT_EQ(f.attack->target_temp, f.marker(c.marker)->transform().position()) << c.marker;
    EXPECT_EQ(f.anim->current_state(), c.paces ? "pacing" : "idle") << c.marker;
  }
}

TEST(FiringPosition, APacingSoldierWalksBackAndForth) {
  Field f;
  sl::Vec3 start = f.at();
  sl::Vec3 far = f.marker("BeyondTen")->transform().position();
  f.attack->SaveNextPosition(f.marker("BeyondTen"));
  // At 3 units a second, 3.5 s cover 10.5 units: the soldier turns after about 3.34 s and is
  // roughly half a unit into its way back, hence the tolerance of 1.
  run_for(f.w, 3.5f);  // 10.01 units at 3 per second
  EXPECT_EQ(f.attack->target_temp, start) << "reached the firing position, heading back";
  EXPECT_LT(sl::distance(f.at(), far), 1.0f);
  // After 6.8 s in all it has walked about 20.4 units. The round trip is 20.02, so it has just
  // turned at its start and is some 0.4 units out again.
  run_for(f.w, 3.3f);
  EXPECT_EQ(f.attack->target_temp, far) << "back at the spawn point, heading out again";
  EXPECT_LT(sl::distance(f.at(), start), 1.0f);
}

TEST(FiringPosition, ASoldierOrderedToItsPositionFiresRunsThereAndStops) {
  Field f;
  sl::Vec3 goal = f.marker("Near")->transform().position();
  f.attack->SaveNextPosition(f.marker("Near"));
  f.attack->StartMovingToTheDesiredPostition();
  f.w.step(1);
  EXPECT_EQ(f.anim->current_state(), "firing");
  EXPECT_TRUE(f.attack->iam_escaping);
  EXPECT_TRUE(f.attack->can_run);
  // The run needs about 0.8 s, so the remaining 0.2 s would show a soldier that overshoots its
  // goal.
  run_for(f.w, 1.0f);  // 4 units at 5 per second
  EXPECT_FALSE(f.attack->can_run);
  EXPECT_LT(sl::distance(f.at(), goal), 0.1f);
  // This soldier is listed at no waypoint: its arrival ends nothing.
  EXPECT_FALSE(enemy_attacking_1::escaped);
  EXPECT_TRUE(sent(*f.w, "player_dead").empty());
  sl::Vec3 stopped = f.at();
  run_for(f.w, 0.5f);
  EXPECT_EQ(f.at(), stopped);
}

TEST(Standing, TheSoldierTurnsToFaceThePlayerWithoutMoving) {
  Field f;
  f.attack->SaveNextPosition(f.marker("Near"));
  run_for(f.w, 2.0f);
  sl::Vec3 to_player = sl::normalized(f.w->find_with_tag("Player")->transform().position() - f.at());
  // The player is behind the soldier at first, so this takes about half a turn; a dot product
  // above 0.99 means facing within about 8 degrees. The position is compared exactly, so even a
  // small drift fails.
  EXPECT_GT(glm::dot(f.soldier->transform().forward(), to_player), 0.99f);
  EXPECT_EQ(f.at(), sl::vec3::zero);
}

TEST(Running, DeathOrTheEndOfTheMissionFreezesTheRun) {
  for (bool by_death : {true, false}) {
    Field f;
    f.attack->StartEscaping(f.marker("AtTen"));
    run_for(f.w, 0.5f);
    if (by_death)
      f.soldier->get_component<enemy_damage>()->damage_is(500);
    else
      GameManager::game_over = true;
    // Read before another frame is stepped, so a single frame of movement after the death or the
    // flag already fails. Half a second at 5 units a second gives about 2.5 units, and the check
    // for more than 1 proves that the soldier was really running.
    sl::Vec3 frozen = f.at();
    EXPECT_GT(frozen.z, 1.0f);
    run_for(f.w, 1.0f);
    EXPECT_EQ(f.at(), frozen) << (by_death ? "killed" : "mission over");
  }
}

TEST(Escape, TheFirstSoldierToReachTheEscapePointLosesTheMission) {
  sl::test::TestWorld w;
  w.load("actors_rail");
  w.step(3);
  auto soldiers = w->find_all_with_tag("enemy_soldier");
  ASSERT_EQ(soldiers.size(), 2u);
  sl::SceneObject* escape = w->find_path("Env/Escape");
  soldiers[0]->get_component<enemy_attacking_1>()->StartEscaping(escape);
  // The head start staggers the two runs. One run takes about 1.34 s, so the first soldier has
  // arrived by the time of the checks below.
  run_for(w, 0.3f);
  soldiers[1]->get_component<enemy_attacking_1>()->StartEscaping(escape);
  run_for(w, 1.5f);  // about 6.7 units at 5 per second

  EXPECT_TRUE(enemy_attacking_1::escaped);
  EXPECT_EQ(sent(*w, "player_dead").size(), 1u);
  EXPECT_TRUE(GameManager::game_over);
  run_for(w, 3.0f);
  EXPECT_EQ(sent(*w, "player_dead").size(), 1u) << "a later arrival does nothing more";
  auto ended = sent(*w, "game_is_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].arg(), false);
}

struct SlowCase {
  const char* label;
  std::vector<bool> calls;  // true: SlowMeDown, false: BackMeUp
  bool slowed;
};

TEST(SlowDown, EachSoldierIsSlowedOnceAndRestoredToItsOwnSpeed) {
  // Overlapping calls must pair up without compounding. With slow, slow, restore, one slow-down is
  // still open, so the speed is 0.5, neither 0.05 nor 5; with slow, restore, restore, the extra
  // restore must not lift it above 5.
  const SlowCase cases[] = {
      {"slow_then_restore", {true, false}, false},
      {"slow_only", {true}, true},
      {"overlapping_first_restore_keeps_it_slow", {true, true, false}, true},
      {"overlapping_both_restored", {true, true, false, false}, false},
      {"restore_without_slow_changes_nothing", {false}, false},
      {"restore_twice_after_one_slow", {true, false, false}, false},
  };
  for (const auto& c : cases) {
    Field f;
    for (bool slow : c.calls) slow ? f.attack->SlowMeDown() : f.attack->BackMeUp();
    EXPECT_EQ(f.attack->is_slowed(), c.slowed) << c.label;
    EXPECT_FLOAT_EQ(f.attack->speed, c.slowed ? 0.5f : 5.0f) << c.label;
    EXPECT_FLOAT_EQ(f.anim->speed, c.slowed ? 0.1f : 1.0f) << c.label;
  }
}

TEST(SlowDown, ARunningSoldierCoversATenthOfTheDistance) {
  Field f;
  // The marker lies about 10 units ahead, so the soldier cannot arrive during the measurement: 0.5
  // units slowed plus 5 at full speed make 5.5.
  f.attack->StartEscaping(f.marker("BeyondTen"));
  f.attack->SlowMeDown();
  run_for(f.w, 1.0f);
  EXPECT_NEAR(f.at().z, 0.5f, 0.05f);
  f.attack->BackMeUp();
  run_for(f.w, 1.0f);
  EXPECT_NEAR(f.at().z, 5.5f, 0.1f);
}

TEST(SlowDown, TheControllersSlowDownLeavesSoldiersSpawnedDuringItAlone) {
  sl::test::TestWorld w;
  w.load("actors_rail");
  w.step(3);
  auto* gc = w->find_with_tag("env")->get_component<Ambush::AMBGameController>();
  auto before = w->find_all_with_tag("enemy_soldier");
  ASSERT_EQ(before.size(), 2u);

  gc->SlowEnemiesDown();
  sl::SceneObject* late = w->instantiate(*w->load_template("actors_soldier"), sl::Vec3(8, 0, 0), sl::quat_identity());
  w.step(1);
  gc->SlowEnemiesDown();  // a second slow-down overlaps the first
  gc->RestoreEnemiesUp();
  for (auto* s : before) EXPECT_FLOAT_EQ(s->get_component<enemy_attacking_1>()->speed, 0.5f);
  gc->RestoreEnemiesUp();
  for (auto* s : before) EXPECT_FLOAT_EQ(s->get_component<enemy_attacking_1>()->speed, 5.0f);
  // This soldier existed for only the second slow-down but for both restores, so a restore with no
  // slow-down to match must leave its speed at 5.
  EXPECT_FLOAT_EQ(late->get_component<enemy_attacking_1>()->speed, 5.0f);
}

}  // namespace
