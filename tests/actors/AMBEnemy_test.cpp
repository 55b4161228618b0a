// Framework enemies: the attack timer and order, the attack event, melee closing in, the waypoint
// rule for hazards, and the count of the waypoint's enemies at death.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "actors/AMBAttackType.h"
#include "actors/AMBEnemy_fixture.h"
#include "actors/AMBFlier.h"
#include "engine/anim/animator.h"
#include "engine/core/assets.h"

using Ambush::AMBAttackType;
using Ambush::AMBEnemy;
using framework_test::Field;

namespace {

// Records the damage of every bolt launched, in order, while stepping.
struct BoltLog {
  // Held by reference, so the log must not outlive its field.
  Field& f;
  // Serials of the bolts already noted. A bolt lives for many frames but is counted in the first
  // scan that meets it.
  std::set<uint64_t> seen;
  std::vector<int> damages;
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      f.step();
      for (sl::SceneObject* o : f.w->all_objects()) {
        // The name is tested first, so that serials of other objects never enter the set.
        if (o->name() != "Bolt(Clone)" || !seen.insert(o->serial()).second) continue;
        if (auto* p = o->get_component<Ambush::AMBProjectile>()) damages.push_back(p->damage);
      }
    }
  }
};

// Adds an attack on a new child of the gunner. A ranged one borrows the projectile of the gunner's
// own bolt attack; without one it is melee. The caller still has to put the result into
// attackTypes.
AMBAttackType* add_attack(Field& f, const std::string& name, int damage, bool ranged = true) {
  sl::SceneObject& o = f.w->create_object(name, f.at("Gunner"));
  auto* a = o.add_component<AMBAttackType>();
  if (ranged) a->projectile = f.get<AMBAttackType>("Gunner/Bolt")->projectile;
  a->attackDamage = damage;
  return a;
}

}  // namespace

TEST(AMBEnemy, AttacksComeInListOrderAndWrap) {
  Field f;
  AMBEnemy* e = f.gunner();
  e->attackTypes.push_back(add_attack(f, "Second", 3));
  e->attackTypes.push_back(add_attack(f, "Third", 4));
  BoltLog log{f};
  // 210 frames at 50 a second are 4.2 seconds, enough for four attacks.
  log.step(50 * 4 + 10);  // one attack a second
  // Fatal on purpose: the next line reads four elements and would run past the end of a shorter
  // list.
  ASSERT_GE(log.damages.size(), 4u);
  // The gunner's own attack comes first with damage 2, then the two added ones, and the fourth
  // shows the wrap to the start.
  EXPECT_EQ(std::vector<int>(log.damages.begin(), log.damages.begin() + 4), (std::vector<int>{2, 3, 4, 2}));
}

// After the verdict (a won mission's 2.5 s end wait above all) a hazard must not strike, or the
// win could turn into a loss.
TEST(AMBEnemy, NoAttackOnADeadPlayerFromADeadEnemyOrAfterTheVerdict) {
  enum class Why { dead_player, dead_enemy, controller_over, manager_over };
  struct Case {
    const char* name;
    Why why;
  } cases[] = {{"dead player", Why::dead_player},
               {"dead enemy", Why::dead_enemy},
               {"the controller's game over (a won mission)", Why::controller_over},
               {"GameManager's verdict", Why::manager_over}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.step();
    switch (c.why) {
      // Only the flag is set, so the health is still 10 and the common check at the end holds for
      // this case too.
      case Why::dead_player: f.player()->isDead = true; break;
      case Why::dead_enemy: f.gunner()->ChangeHealth(-100); break;
      case Why::controller_over: f.ctrl()->isGameOver = true; break;
      // This flag is static and would outlast the case; the field's destructor and the next
      // constructor clear it.
      case Why::manager_over: GameManager::game_over = true; break;
    }
    BoltLog log{f};
    // Three seconds, in which a gunner free to attack would fire more than once.
    log.step(150);
    // Called directly, this passes by the attack timer, so it shows that the launch itself checks
    // whether attacking is allowed.
    f.gunner()->ExecuteAttack();  // a late animation event
    log.step();
    EXPECT_TRUE(log.damages.empty());
    EXPECT_EQ(f.player()->health, 10);
  }
}

// The launch must wait for the clip's event, wherever the animator sits. An event on a child's
// animator does not reach the enemy, which then has to time the attack itself; both ways must give
// one bolt at the same moment.
TEST(AMBEnemy, TheAttackAnimationsEventLaunchesAtTheEventTime) {
  struct Case {
    const char* name;
    bool on_child;
  } cases[] = {{"animator on the enemy: its event reaches it", false},
               {"animator on a child: the enemy keeps the event's time", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    sl::SceneObject* holder = c.on_child ? &f.w->create_object("Body", f.at("Gunner")) : f.at("Gunner");
    auto* animator = holder->add_component<sl::Animator>();
    std::string error;
    animator->controller = f.w->assets().load<sl::AnimatorController>("framework_gunner", error);
    ASSERT_TRUE(animator->controller) << error;
    BoltLog log{f};
    ASSERT_TRUE(f.step_until([&] {
      // Stepping through the log inside the condition means the wait ends on a frame that has just
      // been scanned, so the empty list below is up to date.
      log.step();
      return animator->current_state() == "Attack";
    }, 100));
    EXPECT_TRUE(log.damages.empty()) << "not before the event";
    int frames = 0;
    while (log.damages.empty() && frames < 100) {
      log.step();
      ++frames;
    }
    // 0.5 seconds times 50 frames is 25; one frame either way allows for when the state change is
    // noticed.
    EXPECT_NEAR(frames, 25, 1) << "half a second in, as the clip's event says";
    // A further 0.2 seconds would reveal a second launch if the event and the enemy's own timing
    // both fired.
    log.step(10);
    EXPECT_EQ(log.damages.size(), 1u) << "once";
  }
}

TEST(AMBEnemy, MeleeClosesInHurtsOnceAndLetsTheFlierGo) {
  Field f;
  AMBEnemy* e = f.gunner();
  AMBAttackType* claw = add_attack(f, "Claw", 3, false);
  claw->attackRange = 1.5f;
  claw->attackSpeed = 2;
  // Replaces the list, so the gunner's bolt attack cannot do the damage measured here.
  e->attackTypes = {claw};
  auto* flier = f.at("Gunner")->add_component<Ambush::AMBFlier>();
  // An ordinary drift delay here is at most 50, so a count above 500 can come only from the hold
  // during the approach.
  flier->moveDelayRange = {50, 50};
  // One frame past the one-second attack delay, when the approach has just begun.
  f.step(51);
  EXPECT_TRUE(e->isAttacking);
  EXPECT_GT(flier->moveDelayCount, 500) << "the drift is held while closing in";
  ASSERT_TRUE(f.step_until([&] { return !e->isAttacking; }, 500));
  EXPECT_LE(sl::distance(f.at("Gunner")->transform().position(), f.at("Player")->transform().position()), 1.5f);
  // The claw's damage of 3 taken once from 10; a strike on each frame in range would take more.
  EXPECT_EQ(f.player()->health, 7);
  EXPECT_TRUE(f.at("Canvas/HurtEffect")->active_self());
  // The hold is replaced by a short wait of one second, so the drift resumes soon after the
  // strike.
  EXPECT_FLOAT_EQ(flier->moveDelayCount, 1);
}

TEST(AMBEnemy, MeleeEndsQuietlyWhenThePlayerGoes) {
  Field f;
  AMBEnemy* e = f.gunner();
  AMBAttackType* claw = add_attack(f, "Claw", 3, false);
  claw->attackSpeed = 0.5f;
  e->attackTypes = {claw};
  // 1.1 seconds: the attack has started, and at half a unit a second the gunner has hardly moved.
  f.step(55);
  ASSERT_TRUE(e->isAttacking);
  f.w->destroy(*f.at("Player"));
  // The second player goes as well, so there is nobody left to close in on.
  f.w->destroy(*f.at("Player2"));
  f.step(3);
  EXPECT_FALSE(e->isAttacking);
  // The timer is running again, so the broken-off attack ends like a finished one and does not
  // leave the enemy stuck.
  EXPECT_GT(e->attackDelayCount, 0);
}

// The player leaving the hazard's waypoint mid-attack: a melee approach stops and lets the flier
// drift again; an attack whose event is still to come never lands.
TEST(AMBEnemy, LeavingTheWaypointMidAttackFreesTheFlierAndDropsThePendingEvent) {
  struct Case {
    const char* name;
    bool melee;
  } cases[] = {{"melee approach under way", true}, {"ranged attack waiting for its event", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    AMBEnemy* e = f.gunner();
    auto* w1 = f.get<Ambush::AMBWaypoint>("Env/W1");
    e->waypoint = w1;
    // The enemy's waypoint and the current one must match, or the attack under test would never
    // begin.
    f.ctrl()->currentWaypoint = w1;
    auto* flier = f.at("Gunner")->add_component<Ambush::AMBFlier>();
    // Keeps ordinary delays at 50 or less, well under the limit of 100 that tells a freed flier
    // from a held one.
    flier->moveDelayRange = {50, 50};
    sl::Animator* animator = nullptr;
    if (c.melee) {
      AMBAttackType* claw = add_attack(f, "Claw", 3, false);
      claw->attackSpeed = 0.2f;  // slow: the player leaves long before it arrives
      e->attackTypes = {claw};
    } else {
      // The animator on a child: the enemy itself runs the attack at the event's time (0.5 s).
      animator = f.w->create_object("Body", f.at("Gunner")).add_component<sl::Animator>();
      std::string error;
      animator->controller = f.w->assets().load<sl::AnimatorController>("framework_gunner", error);
      ASSERT_TRUE(animator->controller) << error;
    }
    BoltLog log{f};
    ASSERT_TRUE(f.step_until([&] {
      log.step();
      // Each kind has its own sign of being under way: the approach sets isAttacking, the ranged
      // attack shows in the animator's state.
      return c.melee ? e->isAttacking : animator->current_state() == "Attack";
    }, 100));
    f.ctrl()->playerMoving = true;  // the player sets off
    // 1.2 seconds, well past the event due half a second into the attack, so a pending launch
    // would have shown.
    log.step(60);
    EXPECT_FALSE(e->isAttacking);
    EXPECT_TRUE(log.damages.empty()) << "no bolt from the event after the player left";
    EXPECT_EQ(f.player()->health, 10);
    if (c.melee) {
      EXPECT_LT(flier->moveDelayCount, 100) << "the drift is no longer held at 1000";
    }
    e->ExecuteAttack();  // an event arriving while it may not attack
    log.step();
    EXPECT_TRUE(log.damages.empty());
  }
}

TEST(AMBEnemy, AHazardAttacksOnlyWhileThePlayerStandsAtItsWaypoint) {
  Field f;
  AMBEnemy* e = f.gunner();
  auto* ctrl = f.ctrl();
  auto* w1 = f.get<Ambush::AMBWaypoint>("Env/W1");
  e->waypoint = w1;
  ctrl->currentWaypoint = f.get<Ambush::AMBWaypoint>("Env/W2");
  BoltLog log{f};
  // Five seconds, time for several attacks if the delay were the only condition.
  log.step(250);
  EXPECT_TRUE(log.damages.empty()) << "the player is at another waypoint";

  ctrl->currentWaypoint = w1;
  ctrl->playerMoving = true;
  log.step(100);
  EXPECT_TRUE(log.damages.empty()) << "arriving, not yet standing";

  ctrl->playerMoving = false;
  // 0.8 seconds is short of the one-second delay, and the next 20 frames bring it to 1.2. A timer
  // that had kept running during the wait would have fired at once.
  log.step(40);
  EXPECT_TRUE(log.damages.empty()) << "a fresh delay after arrival";
  log.step(20);
  EXPECT_EQ(log.damages.size(), 1u);

  ctrl->playerMoving = true;  // leaves
  // Another five seconds with the count unchanged: leaving stops the attacks as surely as not
  // having arrived.
  log.step(250);
  EXPECT_EQ(log.damages.size(), 1u);
}

// The controller's count drops from 2 to 1 for a listed enemy and stays at 2 for an unlisted one;
// otherwise a stray hazard's death could finish a waypoint early. The list is empty afterwards in
// both cases, since a listed enemy is taken off it.
TEST(AMBEnemy, DeathCountsOnlyWhenTheWaypointListsIt) {
  struct Case {
    const char* name;
    bool listed;
    int left_after;
  } cases[] = {{"listed on the current waypoint", true, 1}, {"a hazard off the list", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.step();
    auto* w1 = f.get<Ambush::AMBWaypoint>("Env/W1");
    f.ctrl()->currentWaypoint = w1;
    f.ctrl()->enemiesLeft = 2;
    if (c.listed) w1->enemies.push_back(f.at("Gunner"));
    f.gunner()->ChangeHealth(-100);
    EXPECT_EQ(f.ctrl()->enemiesLeft, c.left_after);
    EXPECT_TRUE(w1->enemies.empty());
  }
}

TEST(AMBEnemy, TheControllersSpawnRoutineBringsADeadEnemyBackAfterItsDelay) {
  Field f;
  f.begin();
  AMBEnemy* gunner = f.gunner();
  gunner->ChangeHealth(-100);
  ASSERT_TRUE(gunner->isDead);
  ASSERT_FALSE(gunner->object().active_self());
  // Read after the first change of health, which is what fills in healthMax; the revival must give
  // back this amount.
  const float full = gunner->healthMax;
  ASSERT_GT(full, 0);
  // Kept before the revival and possibly null, hence the test before it is used below.
  sl::SceneObject* effect = gunner->currentDeathEffect.get();

  f.ctrl()->start_routine(f.ctrl()->SpawnEnemy(gunner, 0.5f), "SpawnEnemy");
  f.step(10);  // 0.2 s: still waiting
  EXPECT_TRUE(gunner->isDead);
  EXPECT_FALSE(gunner->object().active_self());
  // Together with the first 10 frames this makes 0.6 seconds, just past the delay of 0.5.
  f.step(20);
  EXPECT_FALSE(gunner->isDead);
  EXPECT_TRUE(gunner->object().active_self());
  EXPECT_FLOAT_EQ(gunner->health, full);
  if (effect) {
    EXPECT_FALSE(effect->active_self()) << "the kept death effect is hidden again";
  }
  // Alive again, it can die again.
  gunner->ChangeHealth(-100);
  EXPECT_TRUE(gunner->isDead);
}

// Killed by "Die" before any change of health leaves healthMax at -1: the revival gives the
// health it started with, and an enemy never spawned stays spawned once brought in.
TEST(AMBEnemy, TheSpawnRoutineRevivesToTheStartingHealthAndMarksTheEnemySpawned) {
  struct Case {
    const char* name;
    bool killed_by_die;
  } cases[] = {{"killed by Die, healthMax still -1", true}, {"never spawned", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.begin();
    AMBEnemy* gunner = f.gunner();
    if (c.killed_by_die) {
      // Sent by name, and a receiver is required, so a missing handler cannot pass for a quiet
      // success.
      f.w->send_message(gunner->object(), "Die", {}, sl::Receiver::required);
      ASSERT_TRUE(gunner->isDead);
      ASSERT_FLOAT_EQ(gunner->healthMax, -1);
    } else {
      // The flag and the active state are both cleared to make an enemy that has not been brought
      // in; the routine must set both.
      gunner->isSpawned = false;
      gunner->object().set_active(false);
    }
    f.ctrl()->start_routine(f.ctrl()->SpawnEnemy(gunner, 0.1f), "SpawnEnemy");
    // 0.2 seconds against a delay of 0.1.
    f.step(10);
    EXPECT_TRUE(gunner->isSpawned);
    EXPECT_FALSE(gunner->isDead);
    EXPECT_TRUE(gunner->object().active_self());
    // The starting health, not the -1 in healthMax that a plain copy would give in the first case.
    EXPECT_FLOAT_EQ(gunner->health, 10);
    f.step(5);
    EXPECT_TRUE(gunner->object().active_self()) << "it stays in";
  }
}
