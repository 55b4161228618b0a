// The rail: spawning each waypoint's soldiers, clearing a waypoint, the move to the next one, the
// win, the loss messages and the dead taken off the lists.
#include "controller_rig.h"

#include "actors/enemy_attacking_1.h"
#include "engine/core/log.h"
#include "engine/ui/graphics.h"

using namespace mission_test;

namespace {

// Returns a copy, so a position kept from before a step does not change with the object.
sl::Vec3 pos(sl::SceneObject* o) { return o->transform().position(); }

}  // namespace

TEST(ControllerRoster, FirstFrameSpawnsTheFirstCombatWaypointOnly) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.step();

  AMBWaypoint* w1 = r.waypoint("W1");
  ASSERT_EQ(w1->enemies.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    sl::SceneObject* s = w1->enemies[i].get();
    ASSERT_NE(s, nullptr);
    // Placeholders carry no enemy_damage and spawned soldiers do, so this component tells whether
    // an entry has been replaced.
    EXPECT_NE(s->get_component<enemy_damage>(), nullptr) << "entry " << i << " is not a soldier clone";
  }
  // Each clone takes over its placeholder's place, and the list keeps its order: entry 0 at x -4,
  // entry 1 at x 4.
  EXPECT_FLOAT_EQ(pos(w1->enemies[0].get()).x, -4);
  EXPECT_FLOAT_EQ(pos(w1->enemies[1].get()).x, 4);
  // The next waypoint keeps its placeholder until this one is cleared.
  EXPECT_EQ(r.waypoint("W2")->enemies[0]->get_component<enemy_damage>(), nullptr);
  EXPECT_EQ(c->enemiesLeft, 2);
  EXPECT_FALSE(c->playerMoving);
  EXPECT_EQ(pos(&r.player()->object()), sl::Vec3(0, 0, 0));
}

TEST(ControllerRoster, StartWaypointWithoutEnemiesSetsOffAtOnce) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  // The start is moved before the first frame, since that frame chooses what to spawn and whether
  // to set off.
  c->currentWaypoint = r.waypoint("W0");
  r.step();
  EXPECT_TRUE(c->playerMoving);
  EXPECT_NE(r.soldier("W1", 0), nullptr) << "the first combat waypoint is populated on the first frame";
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("W1"); }));
  EXPECT_EQ(c->enemiesLeft, 2);
}

TEST(ControllerRail, ClearingAWaypointSpawnsTheNextAndMovesAtFifteenAfterTheDelay) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  AMBWaypoint* w1 = r.waypoint("W1");
  EXPECT_FLOAT_EQ(w1->moveSpeed, 15) << "the designer's 40 is replaced at creation";

  r.kill_all("W1");
  // The dead leave the list within the killing call itself. Spawning the next soldiers and setting
  // off wait for the controller's next step.
  EXPECT_TRUE(w1->enemies.empty());
  EXPECT_EQ(c->enemiesLeft, 0);
  r.step();
  EXPECT_NE(r.soldier("W2", 0), nullptr) << "the next combat waypoint is spawned at the next check";
  EXPECT_TRUE(c->playerMoving);

  // moveDelay 0.5 s: the player stands still for it, then moves 15 units per second.
  sl::SceneObject* player = &r.player()->object();
  int still = 0;
  // Counts the steps spent standing still. The bound of 100 makes a player who never moves fail
  // the checks below instead of looping forever.
  while (pos(player).z == 0 && still < 100) {
    r.step();
    ++still;
  }
  // 0.5 s at 0.02 s a step is 25 steps. The range of 24 to 27 leaves room for rounding and for the
  // step in which the motion begins.
  EXPECT_GE(still, 24);
  EXPECT_LE(still, 27);
  const float z = pos(player).z;
  r.step();
  // Measured over one step after the start: 15 units a second for 0.02 s is 0.3 units.
  EXPECT_NEAR(pos(player).z - z, 15 * 0.02f, 0.01f);
  ASSERT_TRUE(r.step_until([&] { return !c->playerMoving; }));
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("W2"));
  EXPECT_NEAR(pos(player).z, 10, 0.5f);
  EXPECT_EQ(c->enemiesLeft, 1);
}

TEST(ControllerRail, AccelerationGrowsTheSpeedOncePerMoveStepAndItStays) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.kill_all("W1");
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("W2") && !c->playerMoving; }));
  AMBWaypoint* w2 = r.waypoint("W2");
  // W2 has the mission's last soldier: give W3 one more placeholder so the player moves on.
  sl::SceneObject& extra = r.w->create_object("Extra", &r.waypoint("W3")->object());
  r.w->create_object("Spot", &extra);
  // The list entry is what makes W3 a waypoint with a fight ahead. Without it, the death of W2's
  // soldier would win the mission and nobody would move.
  r.waypoint("W3")->enemies.push_back(&extra);

  r.kill_all("W2");
  r.step();
  ASSERT_TRUE(c->playerMoving);
  sl::SceneObject* player = &r.player()->object();
  int move_steps = 0;
  sl::Vec3 last = pos(player);
  while (c->playerMoving && move_steps < 500) {
    r.step();
    // Only steps that change the position count. The wait before the move adds no acceleration and
    // would spoil the sum.
    if (pos(player) != last) ++move_steps;
    last = pos(player);
  }
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("W3"));
  // The speed used is that of the waypoint being left. From 15 it gains 1 with each move step, so
  // 20 such steps would end at 35.
  EXPECT_NEAR(w2->moveSpeed, 15 + move_steps, 1.0f) << "one acceleration per move step, kept on the record";
  EXPECT_FLOAT_EQ(r.waypoint("W1")->moveSpeed, 15) << "the waypoint left earlier is not changed";
}

TEST(ControllerRail, LastSoldierWinsOnceAndStopsInput) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.kill_all("W1");
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("W2") && !c->playerMoving; }));
  r.kill_all("W2");
  // The win needs no more than three steps after the last death. The 100 further steps below would
  // reveal a second message.
  r.step(3);
  EXPECT_TRUE(c->isGameOver);
  EXPECT_EQ(r.messages("player_won"), 1);

  const int ammo = r.weapon()->ammoCount;
  // The total is static and may already hold shots, so it is compared with itself and not with 0.
  const int fired = GameManager::total_bullets_fired;
  r.tap();
  r.step(100);
  EXPECT_EQ(r.messages("player_won"), 1) << "the win is sent once";
  EXPECT_EQ(r.weapon()->ammoCount, ammo) << "no shot after the end";
  EXPECT_EQ(GameManager::total_bullets_fired, fired);
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("W2"));
}

TEST(ControllerRail, EndOfRailWithoutEnemiesFreezesWithoutAWinMessage) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  // W3 ends the rail and has no enemies, so the game is over without a last kill to send the win.
  c->currentWaypoint = r.waypoint("W3");
  r.step(3);
  EXPECT_TRUE(c->isGameOver);
  EXPECT_EQ(r.messages("player_won"), 0);
}

// A loss that reaches GameManager without the controller (the player's damage) stops play too:
// no shot, no turn of the scope and no move along the rail between the verdict and the result.
TEST(ControllerRail, AVerdictElsewhereStopsShotsAimAndTheRail) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  // Only the shared flag is set, not the controller's own. The controller has to notice it in its
  // next step.
  GameManager::game_over = true;
  r.step();
  EXPECT_TRUE(c->isGameOver);
  const int ammo = r.weapon()->ammoCount;
  const float yaw = c->rotationXtemp;
  r.tap();
  r.drag(200, 0);
  // Clearing W1 would normally start the move to W2. The 120 steps after it last 2.4 s, well past
  // the 0.5 s delay, so a rail still running would have set off.
  r.kill_all("W1");
  r.step(120);
  EXPECT_EQ(r.weapon()->ammoCount, ammo) << "no shot after the verdict";
  EXPECT_EQ(c->rotationXtemp, yaw) << "the scope no longer turns";
  EXPECT_EQ(c->currentWaypoint.get(), r.waypoint("W1")) << "the rail no longer carries the player";
}

TEST(ControllerRail, LossMessagesReachTheHud) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  c->PlayerLost();
  EXPECT_EQ(r.messages("player_dead"), 1);
  // Checked without a step in between: PlayerLost itself ends the game and does not leave it to
  // the next frame.
  EXPECT_TRUE(c->isGameOver) << "a lost mission stops the controller at once";
  // The player record's death sends "GameOver" with the integer 2; it changes nothing more.
  r.w->send_message(c->object(), "GameOver", 2, sl::Receiver::required);
  EXPECT_TRUE(c->isGameOver);
}

// ---- the dead leave every list that holds them

TEST(ControllerRoster, SoldierOfTheNextWaypointKilledOnTheWayDoesNotBlockIt) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  // One more combat waypoint at the end of the rail.
  AMBWaypoint* w3 = r.waypoint("W3");
  sl::SceneObject& last = r.w->create_object("P4", &w3->object());
  last.transform().set_local_position({0, 0, 20});
  r.w->create_object("F4", &last);
  // The new object becomes a placeholder only by standing in this list. It has to be there before
  // the mission starts so that W2 is not taken for the last fight.
  w3->enemies.push_back(&last);
  r.start_mission();
  r.kill_all("W1");
  r.step();
  ASSERT_TRUE(c->playerMoving);
  // A barrel kills W2's soldier while the player is still on the way.
  enemy_damage* ahead = r.soldier("W2", 0);
  ASSERT_NE(ahead, nullptr);
  // The damage goes straight to the soldier and not through the controller's shot, so its death
  // alone has to get it off the list.
  ahead->damage_is(1000);
  EXPECT_TRUE(r.waypoint("W2")->enemies.empty()) << "removed from its own waypoint's list";
  // W1 was cleared before, so the count is 0 already. Taking one off for a soldier of W2 would
  // make it -1.
  EXPECT_EQ(c->enemiesLeft, 0) << "the count of the current waypoint is untouched";

  // W2 is cleared: the player goes on to W3, whose soldier appears, and its death wins.
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == w3 && r.soldier("W3", 0); }));
  // The count is taken anew for the waypoint arrived at, so one soldier at W3 gives 1.
  EXPECT_EQ(c->enemiesLeft, 1);
  r.kill_all("W3");
  ASSERT_TRUE(r.step_until([&] { return c->isGameOver; }));
  EXPECT_EQ(r.messages("player_won"), 1);
}

TEST(ControllerRoster, DeathReportedTwiceCountsOnce) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  // The pointer is taken first, because after the first report the soldier is no longer entry 0.
  sl::SceneObject* s = r.waypoint("W1")->enemies[0].get();
  c->RemoveElementFromArray(s, false);
  c->RemoveElementFromArray(s, false);
  // Two soldiers less one leaves 1. The second report finds nothing in the list and must not lower
  // the count again.
  EXPECT_EQ(c->enemiesLeft, 1);
  EXPECT_EQ(r.waypoint("W1")->enemies.size(), 1u);
}

TEST(ControllerRoster, SoldiersLeftBehindCanStillBeHurtAndUnblockTheRail) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  // Lets the player leave W1 with both soldiers alive, the only way in this scene for a waypoint
  // behind the player to hold enemies.
  r.waypoint("W1")->waitForEnemies = false;
  r.start_mission();
  ASSERT_TRUE(r.step_until([&] { return c->currentWaypoint.get() == r.waypoint("W2") && !c->playerMoving; }));
  // The soldiers of W1 still live, so W2's placeholder is not spawned.
  ASSERT_EQ(r.waypoint("W1")->enemies.size(), 2u);
  EXPECT_EQ(r.soldier("W2", 0), nullptr);

  for (int i = 0; i < 2; ++i) {
    // Entry 0 is right in both rounds: the first death takes its soldier off the list, and the
    // second moves to the front.
    sl::SceneObject* s = r.waypoint("W1")->enemies[0].get();
    // Aims one unit above the soldier's position so that the ray meets its body. A miss gives no
    // value, which the assertion below catches before the hit is used.
    auto hit = r.ray_to(pos(s) + sl::Vec3(0, 1, 0));
    ASSERT_TRUE(hit.has_value());
    c->CheckForBulletHits(*hit);
    EXPECT_TRUE(s->get_component<enemy_damage>()->is_dead) << "soldier " << i << " left behind was not hurt";
  }
  r.step();
  EXPECT_NE(r.soldier("W2", 0), nullptr) << "W2 is spawned once W1 is cleared";
}

TEST(ControllerRoster, SoldierOfAWaypointNotYetReachedIsNotHurt) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.kill_all("W1");
  // This step spawns W2's soldier while the player is still at W1, so it exists before its
  // waypoint is reached.
  r.step();
  enemy_damage* ahead = r.soldier("W2", 0);
  ASSERT_NE(ahead, nullptr);
  const int accurate = GameManager::total_accurate_bullets;
  auto hit = r.ray_to(pos(&ahead->object()) + sl::Vec3(0, 1, 0));
  ASSERT_TRUE(hit.has_value());
  c->CheckForBulletHits(*hit);
  EXPECT_FALSE(ahead->is_dead);
  EXPECT_EQ(ahead->health_value, 100);
  // The hit is counted although it does no harm: the accuracy total does not depend on the
  // waypoint.
  EXPECT_EQ(GameManager::total_accurate_bullets, accurate + 1) << "the hit still counts as accurate";
}

TEST(ControllerRoster, EmptySoldierTemplateListDropsPlaceholdersWithAnError) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  // Emptied before the first step, when the first soldiers are due. A placeholder that cannot be
  // replaced is dropped, since one left in the list would block the rail.
  r.soldier_templates({});
  const int errors = sl::log::error_count();
  r.step(100);
  EXPECT_GT(sl::log::error_count(), errors);
  EXPECT_TRUE(r.waypoint("W1")->enemies.empty());
  EXPECT_TRUE(c->isGameOver) << "with nothing to fight the rail runs to its end";
}

// ---- alerting

TEST(ControllerAlert, FirstHitSendsSoldiersRunningByLevel) {
  struct Case {
    int level;
    int running;
  } cases[] = {{4, 0}, {5, 1}, {11, 2}, {12, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Rig r;
    // The level is static and set before the scene loads, so the controller has the right number
    // from the start.
    GameManager::level_no = k.level;
    AMBGameController* c = r.load("mission_rail");
    r.soldier_templates({"mission_runner"});
    // Five soldiers at W1.
    AMBWaypoint* w1 = r.waypoint("W1");
    // Two soldiers from the scene and three more make five, so even the highest case, 3 running,
    // leaves some standing. A count of 3 is then a real limit and not the whole group.
    for (int i = 0; i < 3; ++i) {
      sl::SceneObject& p = r.w->create_object("Extra", &w1->object());
      p.transform().set_local_position({float(i) - 1, 0, 25});
      r.w->create_object("Spot", &p);
      w1->enemies.push_back(&p);
    }
    r.start_mission();
    ASSERT_EQ(w1->enemies.size(), 5u);

    // A copy, so the indices below keep naming the same soldiers even if the waypoint's own list
    // changes after a hit.
    const std::vector<sl::Ref<sl::SceneObject>> all = w1->enemies;
    auto running = [&] {
      int n = 0;
      for (auto& e : all) n += e->get_component<enemy_attacking_1>()->iam_escaping ? 1 : 0;
      return n;
    };
    c->GiveEnemyDamage(all[0].get());
    EXPECT_EQ(running(), k.running);
    // A different soldier is hit this time, which shows that the alert is spent for the waypoint
    // and not for each soldier.
    c->GiveEnemyDamage(all[4].get());
    EXPECT_EQ(running(), k.running) << "one alert per spawned waypoint";
  }
}

// ---- the slow-down of the soldiers

TEST(ControllerSlowDown, OverlapsRestoreOnceAndLateSoldiersKeepTheirSpeed) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.soldier_templates({"mission_runner"});
  r.start_mission();
  auto speed = [&](size_t i) { return r.waypoint("W1")->enemies[i]->get_component<enemy_attacking_1>()->speed; };
  // Taken before any slow-down, as every later speed is compared with it.
  const float normal = speed(0);

  c->SlowEnemiesDown();
  EXPECT_FLOAT_EQ(speed(0), normal / 10);
  // A soldier arriving during the slow-down runs at its own speed, before and after.
  sl::SceneObject* late = r.w->instantiate(*r.w->load_template("mission_runner"), sl::Vec3(0, 0, 30), sl::quat_identity());
  // This soldier is created directly and put in no waypoint's list, so the second slow-down has to
  // find it in the world.
  auto* late_attack = late->get_component<enemy_attacking_1>();
  c->SlowEnemiesDown();  // a second slow-down overlapping the first
  EXPECT_FLOAT_EQ(speed(0), normal / 10) << "slowed once however many overlap";
  EXPECT_FLOAT_EQ(late_attack->speed, normal / 10) << "the second slow-down reaches the new soldier";

  // Slow-downs are counted: two calls make 2, this restore leaves 1 and the speed stays at a
  // tenth. The next one reaches 0 and gives the speeds back.
  c->RestoreEnemiesUp();  // the first one ends: the second still runs
  EXPECT_FLOAT_EQ(speed(0), normal / 10);
  c->RestoreEnemiesUp();
  EXPECT_FLOAT_EQ(speed(0), normal);
  EXPECT_FLOAT_EQ(speed(1), normal);
  EXPECT_FLOAT_EQ(late_attack->speed, normal);
  // With the count at 0 this must change nothing. Multiplying the speed by 10 without a matching
  // slow-down would make the soldiers too fast.
  c->RestoreEnemiesUp();  // an unmatched restore speeds nobody up
  EXPECT_FLOAT_EQ(speed(0), normal);
}

TEST(ControllerSlowDown, SoldierSpawnedDuringTheSlowDownIsNotSpedUpAfter) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.soldier_templates({"mission_runner"});
  r.start_mission();
  c->SlowEnemiesDown();
  sl::SceneObject* late = r.w->instantiate(*r.w->load_template("mission_runner"), sl::Vec3(0, 0, 30), sl::quat_identity());
  // Read while the slow-down runs, because the newcomer was never slowed. The restore may touch
  // only soldiers it has slowed, or this one would leave ten times too fast.
  const float own = late->get_component<enemy_attacking_1>()->speed;
  c->RestoreEnemiesUp();
  EXPECT_FLOAT_EQ(late->get_component<enemy_attacking_1>()->speed, own);
}

TEST(ControllerRail, CutSceneLevelWithoutItsPlacePlaysAsAnOrdinaryLevel) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  auto* record = r.w->find_with_tag("env")->get_component<array_start_pos>();
  // The record is changed before the first step, so the controller meets the cut scene setting on
  // its first frame and has to fall back to ordinary play.
  record->is_cut_scene_level = true;
  record->cut_scene_player = r.w->load_template("mission_hole");
  r.step();
  EXPECT_FALSE(c->isCutSceneLevel);
  EXPECT_FALSE(c->isCutSeeing);
  r.start_mission();
  r.kill_all("W1");
  r.step();
  EXPECT_TRUE(c->playerMoving) << "the rail runs as usual";
}

TEST(ControllerEffects, HurtFlashShowsTheCanvasChildWithThePlayersPicture) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  sl::SceneObject* flash = r.w->find_path("Canvas/HurtEffect");
  EXPECT_FALSE(flash->active_self()) << "hidden on the first frame";
  sl::Asset<sl::Sprite> picture = r.w->assets().add("mission_hurt", std::make_shared<const sl::Sprite>());
  c->HurtEffect(picture);
  // Visible straight after the call, with no step in between.
  EXPECT_TRUE(flash->active_self());
  // Compares the asset handles, so an empty sprite is enough and no picture has to be loaded.
  EXPECT_TRUE(flash->get_component<sl::Image>()->sprite == picture);
  c->playerObject = nullptr;
  c->HurtEffect(picture);  // without a player only the shake would run
}
