/*
 * Exercises how a soldier takes damage, dies and drops out of the mission's books. Hits reach
 * enemy_damage as direct damage_is calls, as messages, or as a raycast result passed to the game
 * controller, and the tests then read health, tags, blood and explosion clones, the GameManager
 * counters and the waypoint's enemy list. Most effects are read after at least one step, while the
 * ragdoll switch is expected inside the call itself. The recurring rule is that one soldier gives
 * one death, whatever hits follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "actors/GameManager.h"
#include "actors/actors_support.h"
#include "actors/enemy_damage.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "mission/AMBGameController.h"
#include "mission/AMBWaypoint.h"
#include "support/test_world.h"

using actors_test::run_for;
using actors_test::sent;

namespace {

struct Hit {
  const char* message;  // "damage_is", "die_with_barrel_explosion", "die_with_air_strike"
  // Read for damage_is alone; the die_with messages are sent without an argument, so their rows
  // put 0 here.
  float amount;
};

struct DamageCase {
  const char* label;
  std::vector<Hit> hits;  // all in the same frame
  // Health left from a start of 100. It is not clamped at zero, so an overkill is expected as a
  // negative number.
  int health;
  bool dead;
  int blood;       // blood clones
  int explosions;  // explosion clones
  // gtest finds this friend by argument lookup and prints the label instead of the raw bytes of
  // the struct.
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }
};

class SoldierDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SoldierDamage, HealthBloodAndASingleDeath) {
  const DamageCase& c = GetParam();
  sl::test::TestWorld w;
  w.load("actors_field");
  w.step(2);
  sl::SceneObject* soldier = w->find("Soldier");
  ASSERT_NE(soldier, nullptr);
  auto* dmg = soldier->get_component<enemy_damage>();

  // No step runs between the hits, so a later one meets a soldier that may already be dead but is
  // still in the scene.
  for (const Hit& h : c.hits) {
    if (std::string(h.message) == "damage_is")
      dmg->damage_is(h.amount);  // the controller's direct call
    else
      w->send_message(*soldier, h.message, {}, sl::Receiver::required);
  }
  w.step(1);

  EXPECT_EQ(dmg->health_value, c.health);
  EXPECT_EQ(dmg->is_dead, c.dead);
  EXPECT_EQ(int(w->find_all_with_tag("blood").size()), c.blood);
  EXPECT_EQ(int(w->find_all_with_tag("explosion").size()), c.explosions);
  // soldier_killed is static and shared by the whole process, so an exact 1 or 0 also needs it to
  // start from zero in each case.
  EXPECT_EQ(GameManager::soldier_killed, c.dead ? 1 : 0);
  // The new tag takes the body out of searches for enemy_soldier, which other tests use to count
  // the living.
  EXPECT_EQ(soldier->tag(), c.dead ? "dead_soldier" : "enemy_soldier");
  EXPECT_EQ(sent(*w, "update_soldier_killed").size(), c.dead ? 1u : 0u);
}

const float k_nan = std::numeric_limits<float>::quiet_NaN();

// Damage loses its fraction before it is subtracted: 49.9 becomes 49 and leaves 51, where
// truncating the result 50.1 would leave 50. The huge hit is expected to count as 1000000000,
// giving 100 - 1000000000 = -999999900 with no integer overflow. NaN changes nothing and draws no
// blood. After a death, the barrel adds no blood or second kill, while the air strike still adds
// its one explosion.
INSTANTIATE_TEST_SUITE_P(
    Hits, SoldierDamage,
    ::testing::Values(
        DamageCase{"two_body_hits_of_50", {{"damage_is", 50}, {"damage_is", 50}}, 0, true, 2, 0},
        DamageCase{"one_body_hit_of_50", {{"damage_is", 50}}, 50, false, 1, 0},
        DamageCase{"fraction_is_truncated", {{"damage_is", 49.9f}}, 51, false, 1, 0},
        DamageCase{"controller_hit_of_500", {{"damage_is", 500}}, -400, true, 1, 0},
        DamageCase{"head_shot_then_barrel_same_frame", {{"damage_is", 150}, {"die_with_barrel_explosion", 0}}, -50, true, 1, 0},
        DamageCase{"air_strike_on_the_dead_still_explodes",
                   {{"damage_is", 500}, {"die_with_air_strike", 0}}, -400, true, 1, 1},
        DamageCase{"not_a_number_is_no_hit", {{"damage_is", k_nan}}, 100, false, 0, 0},
        DamageCase{"huge_hit_just_kills", {{"damage_is", 3e30f}}, -999999900, true, 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SoldierDeath, RagdollFallsAndTheBodyGoesFiveSecondsLater) {
  sl::test::TestWorld w;
  w.load("actors_field");
  w.step(2);
  sl::SceneObject* soldier = w->find("Soldier");
  auto bodies = soldier->get_components_in_children<sl::Rigidbody>(true);
  ASSERT_EQ(bodies.size(), 2u);
  for (auto* b : bodies) EXPECT_TRUE(b->is_kinematic) << "limbs follow the animation while alive";

  soldier->get_component<enemy_damage>()->damage_is(500);
  // Checked before any step: damage_is itself has to release the limbs. The animator is looked for
  // one frame later.
  for (auto* b : bodies) EXPECT_FALSE(b->is_kinematic) << "the ragdoll falls";
  w.step(1);
  EXPECT_EQ(soldier->get_component<sl::Animator>(), nullptr) << "the animator is removed";

  // The Ref turns false once the object is destroyed; the raw soldier pointer would dangle and
  // must not be used after that.
  sl::Ref<sl::SceneObject> body = soldier;
  // One step plus 4.8 s stays just under the 5 s limit, and the further 0.3 s passes it at about
  // 5.1 s.
  run_for(w, 4.8f);
  EXPECT_TRUE(body) << "still lying there before 5 s";
  run_for(w, 0.3f);
  EXPECT_FALSE(body);
}

TEST(SoldierDeath, AlarmOfTheDeadIsIgnoredAndOtherMessagesNeedNoOtherReceiver) {
  sl::test::TestWorld w;
  w.load("actors_field");
  w.step(2);
  sl::SceneObject* soldier = w->find("Soldier");
  // With Receiver::required, a true result means that something on the soldier took the message,
  // even if it does nothing with it.
  for (const char* m : {"start_shooting", "my_spawn_id", "golden_shot_stop_navmesh_agent", "turn_hudd_off"})
    EXPECT_TRUE(w->send_message(*soldier, m, 2, sl::Receiver::required)) << m;
  EXPECT_FALSE(soldier->get_component<enemy_damage>()->is_dead);
}

// The rail fixture: the controller spawns two soldiers at W1 from the environment's template.
struct Rail {
  sl::test::TestWorld w;
  Ambush::AMBWaypoint* w1 = nullptr;
  // Collected once at the start, so the list still holds both soldiers after one of them has died
  // and lost its tag.
  std::vector<sl::SceneObject*> soldiers;
  Rail() {
    w.load("actors_rail");
    // The steps give the controller time to spawn; the soldiers searched for below do not exist
    // right after the load.
    w.step(3);
    w1 = w->find_path("Env/W1")->get_component<Ambush::AMBWaypoint>();
    soldiers = w->find_all_with_tag("enemy_soldier");
  }
};

TEST(SoldierDeath, ReportedOnceToTheControllerAndTheCounters) {
  Rail r;
  ASSERT_EQ(r.soldiers.size(), 2u);
  ASSERT_EQ(r.w1->enemies.size(), 2u);
  sl::SceneObject* w1_object = r.w->find_path("Env/W1");
  for (auto* s : r.soldiers) EXPECT_EQ(s->get_component<enemy_damage>()->my_waypoint.get(), w1_object);

  sl::SceneObject* first = r.soldiers[0];
  auto* dmg = first->get_component<enemy_damage>();
  // Three lethal events hit the same soldier in one frame. The first kills; the other two must not
  // raise the counter or touch the waypoint's list again.
  dmg->damage_is(500);
  dmg->damage_is(500);
  r.w->send_message(*first, "die_with_barrel_explosion");
  r.w.step(1);

  EXPECT_EQ(GameManager::soldier_killed, 1);
  ASSERT_EQ(r.w1->enemies.size(), 1u);
  EXPECT_EQ(r.w1->enemies[0].get(), r.soldiers[1]);
  EXPECT_EQ(r.w->find_all_with_tag("enemy_soldier").size(), 1u);
}

TEST(SoldierDeath, ASoldierListedNowhereStillDiesAndCounts) {
  sl::test::TestWorld w;
  w.load("actors_rail");
  w.step(3);
  // Placed by hand and not by the controller, so no waypoint lists it and my_waypoint stays empty.
  // Its death has to cope with that and leave W1's two entries alone.
  sl::SceneObject* loose = w->instantiate(*w->load_template("actors_soldier"), sl::Vec3(10, 0, 0), sl::quat_identity());
  w.step(2);
  auto* dmg = loose->get_component<enemy_damage>();
  EXPECT_FALSE(dmg->my_waypoint);
  dmg->damage_is(500);
  w.step(1);
  EXPECT_TRUE(dmg->is_dead);
  EXPECT_EQ(GameManager::soldier_killed, 1);
  EXPECT_EQ(w->find_path("Env/W1")->get_component<Ambush::AMBWaypoint>()->enemies.size(), 2u);
}

TEST(HeadShot, AScopeShotOnTheHeadKillsAndTheHeadNeverScoresTwice) {
  Rail r;
  auto* physics = r.w->service<sl::Physics>();
  ASSERT_NE(physics, nullptr);
  auto* gc = r.w->find_with_tag("env")->get_component<Ambush::AMBGameController>();
  sl::SceneObject* soldier = r.soldiers[0];
  sl::SceneObject* head = &soldier->transform().find("Hips/Head")->object();
  ASSERT_EQ(head->tag(), "head");
  r.w.step(2);  // physics has the posed colliders

  sl::Vec3 aim = head->transform().position();
  // The ray starts 10 units away on the -Z side and runs along +Z through the head's centre. The
  // assertion on hit->object makes sure that no other collider is struck first.
  sl::Vec3 from = aim + sl::Vec3(0, 0, -10);
  auto hit = physics->raycast(from, sl::Vec3(0, 0, 1), 100, sl::Physics::k_default_mask);
  ASSERT_TRUE(hit);
  ASSERT_EQ(hit->object, head);
  gc->CheckForBulletHits(*hit);
  r.w.step(1);

  EXPECT_TRUE(soldier->get_component<enemy_damage>()->is_dead);
  // The kill is expected to strip the head tag, so the same collider no longer looks like a head
  // to a later shot.
  EXPECT_EQ(head->tag(), "Untagged");
  EXPECT_EQ(GameManager::total_accurate_bullets, 1);
  EXPECT_EQ(GameManager::soldier_killed, 1);
  EXPECT_EQ(GameManager::headshot_count, 1);

  gc->CheckForBulletHits(*hit);  // the same head again
  r.w.step(1);
  EXPECT_EQ(GameManager::headshot_count, 1);
  EXPECT_EQ(GameManager::soldier_killed, 1);
}

}  // namespace

namespace {

TEST(HitGlow, TheMarkedMeshPulsesBetweenZeroAndThree) {
  sl::test::TestWorld w;
  w.load("actors_glow");
  w.step(1);
  auto* dmg = w->find("Glowing")->get_component<enemy_damage>();
  ASSERT_TRUE(dmg->SKR);
  // Both start outside the glow's range, so the first sample replaces them.
  float low = 10, high = -10;
  // Each frame sets one of the two: a value above the last one sets rose, anything else, equal
  // included, sets fell.
  bool rose = false, fell = false;
  float last = dmg->brightness;
  for (int i = 0; i < 150; ++i) {  // 2.5 s: two full cycles
    w.step(1);
    float b = dmg->brightness;
    low = std::min(low, b);
    high = std::max(high, b);
    (b > last ? rose : fell) = true;
    last = b;
    EXPECT_FLOAT_EQ(dmg->SKR->material().get_float("_Brightness", -1), b);
  }
  // The bounds are strict, so neither 0 nor 3 may be reached exactly, yet the peak has to come
  // above 2.8.
  EXPECT_GT(low, 0.0f);
  EXPECT_LT(high, 3.0f);
  EXPECT_GT(high, 2.8f);
  EXPECT_TRUE(rose && fell);

  auto* plain = w->find("Plain")->get_component<enemy_damage>();
  EXPECT_FALSE(plain->SKR);
  EXPECT_EQ(plain->brightness, 0) << "no marked mesh, no glow";
}

}  // namespace

namespace {

TEST(LeftBehind, ASoldierOfAWaypointAlreadyPassedCanStillBeShotAndLeavesItsList) {
  Rail r;
  auto* gc = r.w->find_with_tag("env")->get_component<Ambush::AMBGameController>();
  auto* physics = r.w->service<sl::Physics>();
  gc->WaypointReached();  // the player stood at W1...
  // Moves the controller on by hand, leaving W1's two soldiers alive behind it.
  gc->currentWaypoint = r.w->find_path("Env/W2")->get_component<Ambush::AMBWaypoint>();
  gc->WaypointReached();  // ...and moved on to W2 without waiting
  r.w.step(2);

  sl::SceneObject* soldier = r.soldiers[1];
  sl::Vec3 chest = soldier->transform().find("Hips")->position();
  auto hit = physics->raycast(chest + sl::Vec3(0, 0, -10), sl::Vec3(0, 0, 1), 100, sl::Physics::k_default_mask);
  ASSERT_TRUE(hit);
  // The ray may strike a child collider such as the hips, so the roots are compared and not the
  // hit object itself.
  ASSERT_EQ(&hit->object->transform().root().object(), soldier);
  gc->CheckForBulletHits(*hit);
  r.w.step(1);

  EXPECT_TRUE(soldier->get_component<enemy_damage>()->is_dead);
  // W1 is no longer the current waypoint, so the soldier has to be removed from the list of its
  // own waypoint.
  ASSERT_EQ(r.w1->enemies.size(), 1u);
  EXPECT_EQ(r.w1->enemies[0].get(), r.soldiers[0]);
}

}  // namespace
