// Shots along the scope's centre: what a hit does by what it struck, the counters, the fire rate,
// the empty magazine and the reload.
#include "controller_rig.h"

#include "frontend/game_data.h"
#include "frontend/tutorials.h"

using namespace mission_test;

namespace {

// Returns the first object whose name matches exactly, or null when there is none, so a caller can
// test for a spawned copy as well as inspect it.
sl::SceneObject* find_clone(sl::World& w, const std::string& name) {
  for (sl::SceneObject* o : w.all_objects())
    if (o->name() == name) return o;
  return nullptr;
}

}  // namespace

TEST(ControllerShot, HitResolvesByWhatTheScopeCentreStruck) {
  struct Case {
    const char* name;
    sl::Vec3 aim;  // point the scope looks at
    int fired, accurate, headshots;
    bool soldier_dies;
    bool hole;
  } cases[] = {
      {"head of a soldier here", {4, 1.75f, 20}, 1, 1, 1, true, false},
      {"body of a soldier here", {4, 1.0f, 20}, 1, 1, 0, true, false},
      {"scenery", {30, 1.75f, 80}, 1, 0, 0, false, true},
      {"sky", {0, 1000, 10}, 0, 0, 0, false, false},
  };
  // Each case builds its own rig, so a soldier killed or a hole left by one case can't affect the
  // next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    enemy_damage* right = r.soldier("W1", 1);
    ASSERT_NE(right, nullptr);
    sl::SceneObject* head = right->object().transform().find("Head") ? &right->object().transform().find("Head")->object() : nullptr;
    ASSERT_NE(head, nullptr);
    const int ammo = r.weapon()->ammoCount;
    // The counters are read before the shot and compared as differences, so earlier counts don't
    // matter.
    const int fired = GameManager::total_bullets_fired, accurate = GameManager::total_accurate_bullets;
    const int headshots = GameManager::headshot_count;

    r.aim_scope_at(k.aim);
    // No frame is stepped between the shot and the checks: ammunition, counters, the kill and the
    // hole must all be settled inside this call.
    c->DoShoot();
    EXPECT_EQ(r.weapon()->ammoCount, ammo - 1) << "the bullet is spent whatever it hits";
    // A round into the sky costs ammunition but isn't counted as fired, so the two figures can
    // drift apart.
    EXPECT_EQ(GameManager::total_bullets_fired - fired, k.fired);
    EXPECT_EQ(GameManager::total_accurate_bullets - accurate, k.accurate);
    EXPECT_EQ(GameManager::headshot_count - headshots, k.headshots);
    EXPECT_EQ(right->is_dead, k.soldier_dies);
    // A headshot takes the "head" tag off the object that was struck, which is what stops it from
    // scoring again.
    EXPECT_EQ(head->tag(), k.headshots ? "Untagged" : "head");
    sl::SceneObject* hole = find_clone(*r.w, "Hole(Clone)");
    EXPECT_EQ(hole != nullptr, k.hole);
    // The expected z is 79.4905. The tolerance of 0.003 is smaller than the 0.0095 offset, so a
    // hole lying exactly on the face at 79.5 would fail.
    if (hole) {
      // Left on the wall's face, a hundredth of a unit toward the player.
      EXPECT_NEAR(hole->transform().position().z, 79.5f - 0.01f * 0.95f, 0.003f);
    }
    EXPECT_EQ(c->enemiesLeft, k.soldier_dies ? 1 : 2);
  }
}

TEST(ControllerShot, HeadCountsOnceEvenWhenShotAgain) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  const int headshots = GameManager::headshot_count;
  r.aim_scope_at({4, 1.75f, 20});
  c->DoShoot();
  c->DoShoot();
  EXPECT_EQ(GameManager::headshot_count - headshots, 1);
}

// One call resolves three rounds against the same body. The later ones still count as accurate on
// a soldier already dead, but enemiesLeft drops just once, from 2 to 1.
TEST(ControllerShot, PelletsEachCountAndHit) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.weapon()->pelletsPerShot = 3;
  const int fired = GameManager::total_bullets_fired, accurate = GameManager::total_accurate_bullets;
  r.aim_scope_at({4, 1.0f, 20});
  c->DoShoot();
  EXPECT_EQ(GameManager::total_bullets_fired - fired, 3);
  EXPECT_EQ(GameManager::total_accurate_bullets - accurate, 3);
  EXPECT_EQ(c->enemiesLeft, 1) << "the soldier dies once";
}

TEST(ControllerShot, FireRateRefusesAnEarlySecondShot) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  r.weapon()->fireRate = 0.5f;
  // Starting the count at the full fireRate makes the weapon ready, so the first shot goes off at
  // once.
  r.weapon()->fireRateCount = 0.5f;
  const int ammo = r.weapon()->ammoCount;
  c->DoShoot();
  r.step(15);  // 0.3 s
  c->DoShoot();
  EXPECT_EQ(r.weapon()->ammoCount, ammo - 1);
  // This brings the wait to 0.6 s since the first shot. The refused try at 0.3 s must not restart
  // the wait, or this third shot would be refused too.
  r.step(15);
  c->DoShoot();
  EXPECT_EQ(r.weapon()->ammoCount, ammo - 2);
}

// The reload lasts 1.5 s divided by the level, so level 3 gives 0.5 s. Levels below 1 are timed as
// level 1, which also avoids dividing by zero.
TEST(ControllerReload, LastBulletStartsAReloadTimedByTheDamageLevel) {
  struct Case {
    int level;
    float seconds;
  } cases[] = {{1, 1.5f}, {2, 0.75f}, {3, 0.5f}, {0, 1.5f}, {-2, 1.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Rig r;
    AMBGameController* c = r.load("mission_rail");
    r.start_mission();
    game_data::Instance(*r.w)->ist_damage = k.level;
    Ambush::AMBWeapon* w = r.weapon();
    w->ammoCount = 1;
    // Aimed at the sky, the last bullet starts the reload without killing a soldier.
    r.aim_scope_at({0, 1000, 10});
    c->DoShoot();
    EXPECT_EQ(w->ammoCount, 0);
    ASSERT_TRUE(r.player()->relaod_text);
    EXPECT_TRUE(r.player()->relaod_text->active_self()) << "the reload notice shows";
    // Converts seconds to 0.02 s frames, rounded to nearest: 1.5 s is 75 frames, so the magazine
    // must still be empty after 73 and full after 76.
    const int frames = int(k.seconds / 0.02f + 0.5f);
    r.step(frames - 2);
    EXPECT_EQ(w->ammoCount, 0) << "still reloading";
    r.step(3);
    EXPECT_EQ(w->ammoCount, w->ammo) << "full magazine";
    EXPECT_FALSE(r.player()->relaod_text->active_self());
  }
}

TEST(ControllerShot, NoPlayerOrDeadPlayerDoesNothing) {
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  const int ammo = r.weapon()->ammoCount;
  c->Shoot(nullptr);
  r.player()->isDead = true;
  c->Shoot(r.player());
  EXPECT_EQ(r.weapon()->ammoCount, ammo);
}

TEST(ControllerShot, TheEscapeWarningCanBeSeen) {
  // From level 5 the first hit of a waypoint sends a soldier running; that same shot kills, and
  // the kill hides the targeter that holds the warning.
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    Rig r;
    GameManager::level_no = level;
    AMBGameController* c = r.load("mission_rail");
    r.soldier_templates({"mission_runner"});
    r.start_mission();
    r.aim_scope_at({4, 1.0f, 20});
    c->DoShoot();
    r.step();
    ASSERT_TRUE(c->escapingText);
    // Checks the whole parent chain, because a warning switched on under a hidden targeter would
    // still be invisible.
    EXPECT_EQ(c->escapingText->active_in_hierarchy(), level == 5);
    if (level == 5) {
      ASSERT_TRUE(c->objToFocus);
      // The focus may be a part of the soldier, so its root is compared. With the struck soldier
      // gone, the runner is first in the list.
      EXPECT_EQ(&c->objToFocus->transform().root().object(), &r.soldier("W1", 0)->object()) << "the targeter marks the runner";
    }
  }
}

TEST(ControllerShot, KeptQuirkTheShootTutorialCountsASoldierHitTwice) {
  // The design resolves a hit during the shoot tutorial by the tutorial's rule and then by the
  // ordinary one, so a soldier struck then is counted accurate twice and damaged twice (the second
  // finds it dead). Kept as designed; this test names it.
  Rig r;
  AMBGameController* c = r.load("mission_rail");
  r.start_mission();
  tutorials::IsShootTut = true;
  const int accurate = GameManager::total_accurate_bullets, fired = GameManager::total_bullets_fired;
  r.aim_scope_at({4, 1.75f, 20});
  c->DoShoot();
  EXPECT_EQ(GameManager::total_bullets_fired - fired, 1);
  EXPECT_EQ(GameManager::total_accurate_bullets - accurate, 2) << "one round, two accurate hits";
  // This is an absolute value, so it relies on the count being zero when the mission starts.
  EXPECT_EQ(GameManager::headshot_count, 1) << "the head scores once: the first pass retags it";
  EXPECT_EQ(GameManager::soldier_killed, 1);
  EXPECT_TRUE(tutorials::IsShootTut) << "only a round that misses every soldier ends the shoot step";

  r.aim_scope_at({30, 1.75f, 80});  // the wall
  r.step(30);
  c->DoShoot();
  EXPECT_FALSE(tutorials::IsShootTut);
  // The total goes from 2 to 3 through the tutorial's rule alone, since the ordinary rule gives
  // scenery no accurate hit.
  EXPECT_EQ(GameManager::total_accurate_bullets - accurate, 3) << "the tutorial's own rule counts that round too";
}
