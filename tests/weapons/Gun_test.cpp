// The rifle on the range: its cycle, what a round does by the tag of what it strikes, the
// wasted-round penalty, the golden bullet on the last soldier, and the scope.
#include "rifle_range.h"

#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "weapons/FPSController.h"
#include "weapons/bullet_manager.h"
#include "weapons/golden_effect_controller.h"

using rifle::Range;

// ---- the cycle

TEST(GunCycle, ShotCooldownBoltAndReload) {
  // Level 4 with a stored clip size of 2, so the first shot leaves a round and only the second
  // empties the magazine.
  Range r(4, 2);
  Gun* g = r.gun();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->clip_size_bullets, 2);
  EXPECT_EQ(g->AmmoIn, 2);
  EXPECT_EQ(r.sent("bullet_count_update", "HUD"), std::vector<std::string>{"2"});

  r.shot(rifle::k_sky);
  EXPECT_EQ(g->gunState, Gun::cooldown);
  EXPECT_EQ(g->AmmoIn, 1);
  // The HUD hears the rounds before the shot, the magazine those after it.
  EXPECT_EQ(r.sent("bullet_count_update", "HUD").back(), "2");
  EXPECT_EQ(r.sent("set_bullet_active", "Canvas/Magazine").back(), "1");

  // The two waits bracket the end of the cooldown: still running after 0.7 s, over after 0.8 s.
  r.wait(0.7f);
  EXPECT_EQ(g->gunState, Gun::cooldown);
  r.wait(0.1f);
  EXPECT_EQ(g->gunState, Gun::ready);

  r.shot(rifle::k_sky);
  EXPECT_EQ(g->AmmoIn, 0);
  r.wait(0.82f);
  EXPECT_EQ(g->gunState, Gun::bolting) << "an empty magazine bolts";
  // AmmoIn counts the rounds in the magazine and Clip the supply behind it. A bolt takes one from
  // Clip, 30 to 29, even though it puts two rounds in this magazine.
  EXPECT_EQ(g->Clip, 29);
  r.wait(0.45f);
  EXPECT_TRUE(g->boltout);
  EXPECT_NE(r.w->find("Case(Clone)"), nullptr) << "the bolt threw a case";
  r.wait(0.6f);
  EXPECT_EQ(g->gunState, Gun::ready);
  EXPECT_EQ(g->AmmoIn, 2) << "the bolt refills the magazine";
  EXPECT_EQ(r.sent("set_bullet_active", "Canvas/Magazine").back(), "2");

  // A part-used clip and a scope already on give the reload two visible things to change. The
  // request is only noted by the call; the state moves on to reloading in a later frame.
  g->Clip = 4;
  Gun::Zooming = true;
  g->Reload();
  EXPECT_EQ(g->gunState, Gun::reload_requested);
  r.wait(0.1f);
  EXPECT_EQ(g->gunState, Gun::reloading);
  EXPECT_FALSE(Gun::Zooming) << "a reload takes the scope off";
  r.wait(1.0f);
  EXPECT_EQ(g->gunState, Gun::ready);
  EXPECT_EQ(g->Clip, g->ClipSize);
}

// A taken shot is recognised by a new round count message, since the rifle announces its rounds
// when it fires.
TEST(GunCycle, AShotIsTakenOnlyWhenTheRifleIsReady) {
  struct Case {
    const char* when;
    bool semi_auto;
    float after;  // seconds after the first shot
    bool taken;
  };
  const Case cases[] = {
      {"within the fire rate (semi-automatic)", true, 0.1f, false},
      {"after the fire rate (semi-automatic)", true, 0.3f, true},
      {"during the cooldown", false, 0.5f, false},
      {"during the bolt", false, 1.2f, false},
      {"after the bolt", false, 2.6f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    // With one round in the magazine the first shot empties it, so the rows without semi-automatic
    // fire pass through the cooldown and then the bolt.
    Range r(4, 1);
    Gun* g = r.gun();
    g->SemiAuto = c.semi_auto;
    r.shot(rifle::k_sky);
    // Read ahead of the wait, so the rows that expect no shot also show that the wait itself sent
    // no round count.
    const size_t before = r.count("bullet_count_update");
    r.wait(c.after);
    g->Shoot();
    EXPECT_EQ(r.count("bullet_count_update") > before, c.taken);
  }
}

// A reload asked for outside the ready state is dropped, not queued: the state stays at cooldown
// instead of becoming reload_requested.
TEST(GunCycle, ReloadRequestWaitsForTheReadyState) {
  Range r(4, 1);
  Gun* g = r.gun();
  r.shot(rifle::k_sky);
  g->Reload();
  EXPECT_EQ(g->gunState, Gun::cooldown) << "asked during the cooldown: ignored";
}

TEST(GunCycle, MagazineOfNoRoundsStillFires) {
  // Stored clip sizes below 1 (bad settings) would leave a rifle that bolts and never fires.
  for (int stored : {0, -3}) {
    SCOPED_TRACE(stored);
    Range r(4, stored);
    Gun* g = r.gun();
    // Both 0 and -3 are raised to 1, the smallest magazine that can go through the normal cycle of
    // shot, bolt and refill.
    EXPECT_EQ(g->clip_size_bullets, 1);
    EXPECT_TRUE(rifle::logged("clip size")) << "the bad value is named";
    r.shot(rifle::k_sky);
    // Long enough for the cooldown and the bolt. A bolt repeated each frame would take Clip far
    // below 29 in that time.
    r.wait(2.5f);
    EXPECT_EQ(g->gunState, Gun::ready);
    EXPECT_EQ(g->AmmoIn, 1);
    EXPECT_EQ(g->Clip, 29) << "one bolt, not one a frame";
    r.shot(rifle::k_sky);
    EXPECT_EQ(g->gunState, Gun::cooldown);
  }
}

TEST(GunCycle, AnEmptyClipReloadsThenBolts) {
  Range r(4, 1);
  Gun* g = r.gun();
  // The supply is empty while the magazine still holds its one round, so the shot succeeds and the
  // bolt that follows finds nothing to load.
  g->Clip = 0;
  r.shot(rifle::k_sky);
  r.wait(0.85f);
  EXPECT_EQ(g->gunState, Gun::reloading);
  // Stops in the first frame after the reload, before the bolt can refill the magazine, so the two
  // refills can be checked apart. The limit of 100 steps, 2 seconds, turns a stuck reload into a
  // failed check instead of a hang.
  for (int i = 0; i < 100 && g->gunState == Gun::reloading; ++i) r.w.step(1, 0.02f);
  EXPECT_EQ(g->Clip, 30);
  EXPECT_EQ(g->AmmoIn, 0) << "a reload fills the clip, the bolt the magazine";
  r.wait(1.2f);
  EXPECT_EQ(g->gunState, Gun::ready);
  EXPECT_EQ(g->AmmoIn, 1);
  // The reload brought Clip to 30 and the bolt then took one.
  EXPECT_EQ(g->Clip, 29);
}

// Both poses name animations the rifle does not have. The bolt must still end and refill the
// magazine, and the reload must still return to ready, with no animation to time them.
TEST(GunCycle, MissingClipsDoNotHoldTheCycleForEver) {
  Range r(4, 1);
  Gun* g = r.gun();
  g->BoltPose = "no_bolt_clip";
  g->ReloadPose = "no_reload_clip";
  r.shot(rifle::k_sky);
  r.wait(1.0f);
  EXPECT_EQ(g->gunState, Gun::ready);
  EXPECT_EQ(g->AmmoIn, 1);
  g->Reload();
  r.wait(0.1f);
  EXPECT_EQ(g->gunState, Gun::ready);
}

TEST(GunCycle, LimitedAmmunitionRunsDry) {
  Range r(4, 1);
  Gun* g = r.gun();
  g->InfinityAmmo = false;
  // Less than a full clip, so the reload is limited by the pack: all 20 rounds move into Clip and
  // the pack is left at 0.
  g->AmmoPack = 20;
  g->Reload();
  r.wait(1.2f);
  EXPECT_EQ(g->Clip, 20);
  EXPECT_EQ(g->AmmoPack, 0);
  // Clip and pack are now both 0. After the last round the rifle asks for a reload that cannot be
  // served, and it rests in that request.
  g->Clip = 0;
  r.shot(rifle::k_sky);
  r.wait(3);
  EXPECT_EQ(g->gunState, Gun::reload_requested) << "nothing left to load";
}

// ---- what a round does

TEST(GunTags, EachTargetAnswersByItsTag) {
  // The two miss counts differ: a round into the sky adds to missed but not to the consecutive
  // run, while one that wastes itself on an object adds to both and brings the voice line. The
  // ground adds to neither. Health may go below zero: 100 becomes -50 from a body hit at level 3
  // or a head hit at level 4, and 50 from a body hit at level 4.
  struct Case {
    const char* what;
    float yaw;
    int level;
    int missed, consecutive;
    bool alarmed;
    const char* hurt;  // the soldier struck, or ""
    int health;        // that soldier's health after
    int voices;        // "play_dont_waste_bulet"
  };
  const Case cases[] = {
      {"the sky", rifle::k_sky, 4, 1, 0, false, "", 0, 0},
      {"a blocker", rifle::k_blocker, 4, 1, 1, false, "", 0, 1},
      {"a plain crate", rifle::k_crate, 4, 1, 1, false, "", 0, 1},
      {"wooden cover", rifle::k_wood, 4, 1, 1, false, "", 0, 1},
      {"the ground", rifle::k_ground, 4, 0, 0, false, "", 0, 0},
      {"a body, early mission", rifle::k_body, 3, 0, 0, true, "SoldierBody", -50, 0},
      {"a body", rifle::k_body, 4, 0, 0, true, "SoldierBody", 50, 0},
      {"a head", rifle::k_head, 4, 0, 0, true, "SoldierHead", -50, 0},
      {"a statue's head", rifle::k_statue, 4, 1, 1, false, "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Range r(c.level);
    r.shot(c.yaw);
    Gun* g = r.gun();
    EXPECT_EQ(g->bullet_missed, c.missed);
    EXPECT_EQ(g->cons_bullet_miss, c.consecutive);
    EXPECT_EQ(Gun::flag_alarmed, c.alarmed);
    EXPECT_EQ(r.sent("play_dont_waste_bulet", "Voice").size(), size_t(c.voices));
    // The soldiers that were not struck must keep their full 100, so a round may hurt one soldier
    // at most.
    for (const char* s : {"SoldierBody", "SoldierHead", "NearGround"})
      EXPECT_EQ(r.soldier(s)->health_value, std::string(s) == c.hurt ? c.health : 100) << s;
    if (c.alarmed) {
      // The first enemy hit alerts every soldier still standing.
      auto alerted = r.receivers("start_shooting");
      // The expectation follows health: the soldier struck in the body is alerted at level 4,
      // where 50 is left, but not at level 3, where the hit kills.
      for (const char* s : {"SoldierBody", "SoldierHead", "NearGround"})
        EXPECT_EQ(std::count(alerted.begin(), alerted.end(), s) > 0, r.soldier(s)->health_value > 0) << s;
    }
    // Rounds into the sky are not in this total. The counter is static, so reading 1 in each later
    // row relies on a new Range starting it from zero.
    EXPECT_EQ(GameManager::total_bullets_fired, c.yaw == rifle::k_sky ? 0 : 1);
  }
}

TEST(GunTags, TheGroundAlertsOnlySoldiersNearTheHit) {
  Range r;
  r.shot(rifle::k_ground);
  EXPECT_EQ(r.receivers("start_shooting"), std::vector<std::string>{"NearGround"});
  EXPECT_FALSE(Gun::flag_alarmed);
  // Once alarmed, the ground alerts nobody more.
  Gun::flag_alarmed = true;
  // The first shot left one receiver in the record, so a count that is still 1 means this shot
  // alerted nobody.
  r.shot(rifle::k_ground);
  EXPECT_EQ(r.receivers("start_shooting").size(), 1u);
}

// A barrel is neither a miss nor a soldier: it gets its message and the miss count stays at 0.
TEST(GunTags, ABarrelIsToldToExplode) {
  Range r;
  r.shot(rifle::k_barrel);
  EXPECT_EQ(r.sent("explode_barrel", "Barrel").size(), 1u);
  EXPECT_EQ(r.gun()->bullet_missed, 0);
}

TEST(GunTags, AVehiclePartCountsForTheVehicle) {
  Range r;
  r.shot(rifle::k_truck);
  // The truck answers no hit event: it is sent the designed message, with the body damage.
  EXPECT_EQ(r.sent("damage_is", "Truck"), std::vector<std::string>{"50.0"});
  // The message goes to the vehicle's root only. A copy sent to the cab as well would count the
  // damage twice.
  EXPECT_TRUE(r.sent("damage_is", "Truck/Cab").empty());
  EXPECT_EQ(r.gun()->bullet_missed, 0);
  EXPECT_TRUE(Gun::flag_alarmed);
}

TEST(GunTags, TheRoundPassesThroughTheRigsOwnLayer) {
  Range r;
  // Checked first because the shot proves nothing about the layer if the fixture's body is no
  // longer on it.
  ASSERT_EQ(r.w->find_path("Player/Body")->layer(), 8);
  r.shot(rifle::k_body);
  EXPECT_EQ(r.soldier("SoldierBody")->health_value, 50);
}

TEST(GunHeadShot, ALiveHeadScoresOnceAndACorpsesHeadNever) {
  Range r;
  r.shot(rifle::k_head);
  EXPECT_TRUE(r.soldier("SoldierHead")->is_dead);
  // The range has no mission controller, as a wave level has none: the kill still counts.
  EXPECT_EQ(GameManager::soldier_killed, 1);
  EXPECT_EQ(GameManager::headshot_count, 1);
  EXPECT_TRUE(r.w->find_path("Canvas/Headshot")->active_self());
  EXPECT_EQ(r.sent("play_head_shot", "Voice").size(), 1u);

  // The body lies where it fell, its head still in the line of fire.
  r.shot(rifle::k_head);
  EXPECT_EQ(GameManager::headshot_count, 1);
  EXPECT_EQ(r.sent("play_head_shot", "Voice").size(), 1u);
  // The flag must not stay set from the first hit, or a later round could be taken for a head
  // shot.
  EXPECT_FALSE(r.gun()->headshot_bool);
  EXPECT_EQ(r.gun()->bullet_missed, 1) << "a corpse is no target";
  EXPECT_EQ(r.gun()->cons_bullet_miss, 1);
}

// The penalty falls when the run of wasted rounds reaches two after the alarm, and the run then
// starts again from 0. The damage at level 8 is half that at level 7.
TEST(GunPenalty, EverySecondMissAfterTheAlarmHurtsThePlayer) {
  struct Case {
    int level;
    const char* damage;
  };
  for (const Case& c : {Case{7, "12.0"}, Case{8, "6.0"}}) {
    SCOPED_TRACE(c.level);
    Range r(c.level);
    r.gun()->SemiAuto = true;  // a round every fire-rate interval
    // Four misses hold two full pairs, so a penalty that ignored the alarm would show here.
    for (int i = 0; i < 4; ++i) r.shot(rifle::k_crate);
    EXPECT_TRUE(r.sent("make_damage", "Player").empty()) << "before the alarm misses never hurt";
    r.shot(rifle::k_body);
    EXPECT_TRUE(Gun::flag_alarmed);
    EXPECT_EQ(r.gun()->cons_bullet_miss, 0);
    // The body hit set the run to 0. This crate makes it 1 and costs nothing; the blocker makes it
    // 2, which hurts and clears it.
    r.shot(rifle::k_crate);
    EXPECT_TRUE(r.sent("make_damage", "Player").empty());
    r.shot(rifle::k_blocker);
    EXPECT_EQ(r.sent("make_damage", "Player"), std::vector<std::string>{c.damage});
    EXPECT_EQ(r.gun()->cons_bullet_miss, 0);
    // The run goes to 1 here and the sky leaves it there, neither adding to it nor clearing it.
    r.shot(rifle::k_crate);
    r.shot(rifle::k_sky);  // a round into nothing is no wasted round for the penalty
    EXPECT_EQ(r.gun()->cons_bullet_miss, 1);
    EXPECT_EQ(r.sent("make_damage", "Player").size(), 1u);
    // Without the reset the run would go from 1 to 2 and hurt the player now. With it the run is 1
    // again, and the next crate completes the second pair.
    r.shot(rifle::k_statue);  // a head shape resets the run, then counts as a miss
    EXPECT_EQ(r.gun()->cons_bullet_miss, 1);
    r.shot(rifle::k_crate);
    EXPECT_EQ(r.sent("make_damage", "Player").size(), 2u);
  }
}

// ---- the golden bullet

TEST(GunGolden, TheLastSoldierGetsTheGoldenBulletNotTheRound) {
  struct Case {
    const char* what;
    float yaw;
    const char* soldier;
  };
  // A body round strikes a limb collider below the soldier: the bullet must be handed the soldier.
  for (const Case& c : {Case{"body", rifle::k_body, "SoldierBody"}, Case{"head", rifle::k_head, "SoldierHead"}}) {
    SCOPED_TRACE(c.what);
    Range r;
    // A golden bullet needs exactly one soldier left, so the other two are removed before the
    // shot.
    for (const char* s : {"SoldierBody", "SoldierHead", "NearGround"})
      if (std::string(s) != c.soldier) r.remove(s);
    ASSERT_TRUE(bullet_manager::Instance(*r.w)->should_golden_bullet());
    r.shot(c.yaw);
    EXPECT_EQ(r.soldier(c.soldier)->health_value, 100) << "the rifle deals no damage";
    EXPECT_EQ(r.sent("turn_hudd_off", c.soldier).size(), 1u);
    EXPECT_EQ(r.sent("golden_shot_stop_navmesh_agent", c.soldier).size(), 1u);
    sl::SceneObject* bullet = r.w->find("GoldenBullet(Clone)");
    ASSERT_NE(bullet, nullptr);
    EXPECT_LT(sl::distance(bullet->transform().position(), r.w->find_path("Player/Pivot/Rifle/Muzzle")->transform().position()), 1e-3f);
    // The recorded argument is the soldier's name inside quotes. The name of a limb collider here
    // would mean the bullet was sent after the wrong object.
    EXPECT_EQ(r.sent("set_final_gb", "GoldenBullet(Clone)"), std::vector<std::string>{"\"" + std::string(c.soldier) + "\""});
    ASSERT_EQ(r.sent("set_final_target", "GoldenBullet(Clone)").size(), 1u);
    EXPECT_EQ(GameManager::headshot_count, 0) << "no banner from the rifle";
    EXPECT_FALSE(r.w->find_path("Canvas/Headshot")->active_self());
    // The alarm belongs to an ordinary hit; a round replaced by the golden bullet does not raise
    // it.
    EXPECT_FALSE(Gun::flag_alarmed);
  }
}

TEST(GunGolden, TheKillCameraFinishesTheLastSoldierStruckInTheBody) {
  Range r;
  r.remove("SoldierHead");
  r.remove("NearGround");
  // Checked before use because a null golden_bullet_obj makes the rifle fire an ordinary round,
  // and the checks below would then fail for a misleading reason.
  ASSERT_NE(r.w->load_template("killcam_bullet"), nullptr);
  r.gun()->golden_bullet_obj = r.w->load_template("killcam_bullet");
  r.shot(rifle::k_body);
  EXPECT_LT(r.w->time().time_scale, 1.0f) << "the flight runs in slow motion";
  // The limit is 1500 steps of 0.02, or 30 real seconds, since slow motion stretches the flight. A
  // bullet that never arrives fails the next check instead of hanging the program.
  for (int i = 0; i < 1500 && !r.soldier("SoldierBody")->is_dead; ++i) r.w.step(1, 0.02f);
  EXPECT_TRUE(r.soldier("SoldierBody")->is_dead) << "the bullet's blow reached the soldier, not his hips";
  // The soldier can die before the camera has finished, so the end of the sequence is awaited
  // separately, by its static flag.
  for (int i = 0; i < 1500 && golden_effect_controller::is_golden_bullet; ++i) r.w.step(1, 0.02f);
  EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
  EXPECT_FLOAT_EQ(r.w->time().time_scale, 1.0f);
  EXPECT_TRUE(Gun::Zooming) << "the camera's return puts the rifle's scope on";
  EXPECT_TRUE(r.w->find_path("Canvas/Scope")->active_self());
}

TEST(GunGolden, WithoutAKillCameraTheLastSoldierTakesTheRound) {
  Range r;
  r.remove("SoldierHead");
  r.remove("NearGround");
  // With no bullet object to launch, the last soldier takes the ordinary body damage of level 4,
  // 100 to 50.
  r.gun()->golden_bullet_obj = nullptr;
  r.shot(rifle::k_body);
  EXPECT_EQ(r.soldier("SoldierBody")->health_value, 50);
  EXPECT_EQ(r.w->find("GoldenBullet(Clone)"), nullptr);
}

TEST(GunGolden, OnlyExactlyOneSoldierMakesAGoldenBullet) {
  for (int left : {0, 1, 2, 3}) {
    SCOPED_TRACE(left);
    Range r;
    const char* soldiers[] = {"SoldierBody", "SoldierHead", "NearGround"};
    // Removes the soldiers from index left upward: 1 removes the last two, 3 removes none, 0
    // removes all.
    for (int i = left; i < 3; ++i) r.remove(soldiers[i]);
    EXPECT_EQ(bullet_manager::Instance(*r.w)->should_golden_bullet(), left == 1);
  }
}

// ---- the scope

TEST(GunScope, ZoomedFieldOfViewComesFromTheSlider) {
  struct Case {
    int zoom;  // the rifle's zoom upgrade: threshold = zoom x 5 + 30
    float slider;
    float fov;
  };
  // The rows fit the 40 degree zoom step less slider times threshold, with the sign dropped. Zoom
  // 1 has threshold 35, so a slider at 0.5 gives 40 - 17.5 = 22.5; zoom 3 has 45, so a full slider
  // gives 40 - 45 = -5, seen as 5.
  const Case cases[] = {{1, 0, 40}, {1, 0.5f, 22.5f}, {2, 1, 0}, {3, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " slider " << c.slider);
    Range r(4, 30, c.zoom);
    r.get<sl::Slider>("Canvas/ZoomSlider")->set_value(c.slider);
    r.gun()->Zoom();
    r.w.step();
    EXPECT_FLOAT_EQ(r.camera()->field_of_view, c.fov);
  }
}

TEST(GunScope, UnzoomedTheViewEasesBackAndPanelsFollow) {
  Range r;
  Gun* g = r.gun();
  EXPECT_FALSE(r.w->find_path("Canvas/Scope")->active_self()) << "hidden at start";
  g->Zoom();
  EXPECT_TRUE(r.w->find_path("Canvas/Scope")->active_self());
  EXPECT_FALSE(r.w->find_path("Canvas/Crosshair")->active_self());
  // Zoom switches the panels at once, but the field of view and the look sensitivity are checked
  // only after a frame has run.
  r.w.step();
  EXPECT_FLOAT_EQ(r.camera()->field_of_view, 40);
  FPSController* motor = r.get<FPSController>("Player/Pivot");
  EXPECT_FLOAT_EQ(motor->sensitivityXMult, g->MouseSensitiveZoom);
  EXPECT_TRUE(motor->Noise);

  g->Zoom();
  EXPECT_FALSE(r.w->find_path("Canvas/Scope")->active_self());
  EXPECT_TRUE(r.w->find_path("Canvas/Crosshair")->active_self());
  r.w.step();
  EXPECT_FLOAT_EQ(r.camera()->field_of_view, 42);  // a tenth of the way back to 60
  EXPECT_FLOAT_EQ(motor->sensitivityXMult, g->MouseSensitive);
  EXPECT_FALSE(motor->Noise);
  r.wait(2);
  // An ease that closes part of the remaining gap nears 60 without landing on it exactly, hence
  // the tolerance.
  EXPECT_NEAR(r.camera()->field_of_view, 60, 0.01f);

  // Without zoom steps the scope leaves the view as it is.
  g->ZoomFOVLists.clear();
  g->Zoom();
  r.w.step();
  EXPECT_NEAR(r.camera()->field_of_view, 60, 0.01f);

  // Putting the rifle away takes the scope off and restores the view at once.
  r.camera()->field_of_view = 12;
  // The scope is on from the last Zoom, and the view and the zoom step are set away from their
  // resting values, so each reset below is a visible change.
  Gun::IndexZoom = 2;
  g->SetActive(false);
  EXPECT_FALSE(Gun::Zooming);
  EXPECT_EQ(Gun::IndexZoom, 0);
  EXPECT_FLOAT_EQ(r.camera()->field_of_view, 60);
  EXPECT_FALSE(r.w->find_path("Player/Pivot/Rifle")->active_self());
}

// Five steps each way overrun the list on both sides. The index stops at 2 and at 0 and does not
// wrap round.
TEST(GunScope, ZoomStepsStayInsideTheList) {
  Range r;
  Gun* g = r.gun();
  for (int i = 0; i < 5; ++i) g->ZoomDelta(1);
  EXPECT_EQ(Gun::IndexZoom, 2);
  for (int i = 0; i < 5; ++i) g->ZoomDelta(-1);
  EXPECT_EQ(Gun::IndexZoom, 0);
}

TEST(GunScope, TheCrosshairDarkensOnSoldiersAndWood) {
  Range r;
  auto* tint = r.get<sl::Image>("Canvas/Crosshair");
  struct Case {
    const char* what;
    float yaw;
    float shade;  // r, g and b of the tint
  };
  // The order matters. The crate brings the tint back to 1 between the soldier and the wood, so
  // the wood's 0 is not left over from the soldier, and the sky comes last because it keeps the 0
  // set by the wood.
  const Case cases[] = {{"a soldier", rifle::k_body, 0}, {"a crate", rifle::k_crate, 1}, {"wood", rifle::k_wood, 0}, {"the sky", rifle::k_sky, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r.aim(c.yaw);
    r.w.step();
    EXPECT_FLOAT_EQ(tint->color.r, c.shade) << "the sky leaves the last tint";
    EXPECT_FLOAT_EQ(tint->color.b, c.shade);
  }
}

TEST(GunMotor, TheShotKicksAndTheBoltRollsTheScopedView) {
  // A magazine of one round makes the shot lead straight to the bolt once the cooldown ends.
  Range r(4, 1);
  Gun* g = r.gun();
  g->KickPower = 10;
  FPSController* motor = r.get<FPSController>("Player/Pivot");
  g->Zoom();
  r.shot(rifle::k_sky);
  // A kick of 10 is 9.5 after one frame of decay and about 9.03 after two, so these bounds hold
  // only just after the shot.
  EXPECT_GT(motor->stunY, 9.0f);
  EXPECT_LT(motor->stunY, 10.0f) << "the kick decays a twentieth a frame";
  // Past the end of the cooldown and inside the bolt, while the view is still rolled.
  r.wait(0.9f);
  EXPECT_EQ(g->gunState, Gun::bolting);
  EXPECT_GT(motor->localCameraRotationOffset.z, 15.0f) << "the bolt rolls the scoped view";
  r.wait(1.0f);
  // The roll eases back once the bolt is over, so it need only be small by now, in either
  // direction.
  EXPECT_LT(std::abs(motor->localCameraRotationOffset.z), 5.0f);
}
