// The player record on a small rig: a controller, a HUD object, the player and its canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "frontend/game_data.h"
#include "mission/AMBGameController.h"
#include "mission/AMBPickup.h"
#include "mission/AMBPlayer.h"
#include "mission/AMBWeapon.h"
#include "support/test_world.h"

using Ambush::AMBPickup;
using Ambush::AMBPlayer;
using Ambush::AMBWeapon;

namespace {

// Each test makes its own world, so scores, messages and templates from one test cannot reach
// another. The tests act through mission(), which returns the player after its first frame, and
// then read the outcome from the player, the canvas objects or the recorded messages.
struct Rig {
  sl::test::TestWorld w;

  // Loads the mission scene; `tweak` runs after creation and before the first frame.
  AMBPlayer* mission(int clip_level = 1, const std::function<void(AMBPlayer&)>& tweak = {}) {
    // The clip level is set before the load and the first frame, because the magazine is already
    // sized by the time mission() returns. A level set afterwards would come too late for the
    // bonus.
    game_data::Instance(*w)->ist_clip_size = clip_level;
    w.load("player_mission");
    AMBPlayer* p = player();
    // The objects exist here but have not run a frame yet, so a changed weapon or item list is
    // what the player starts up with.
    if (tweak) tweak(*p);
    w.step();
    return p;
  }
  AMBPlayer* player() { return w->find_with_tag("Player")->get_component<AMBPlayer>(); }
  AMBPickup* pickup(const char* name) { return w->find_path(name)->get_component<AMBPickup>(); }
  sl::SceneObject* ui(const char* path) { return w->find_path(std::string("Canvas/") + path); }
  AMBWeapon* weapon_template(const char* name) { return w->load_template(name)->get_component<AMBWeapon>(); }
  // Counts direct children only, by their own active flag, so a hidden parent does not lower the
  // number.
  int active_children(const char* path) {
    sl::Transform& t = ui(path)->transform();
    int n = 0;
    for (size_t i = 0; i < t.child_count(); ++i) n += t.child(i)->object().active_self() ? 1 : 0;
    return n;
  }
  // Matches the message name as well as its receiver, so the same message sent to another object
  // does not count.
  int messages(const std::string& name, const std::string& to) {
    int n = 0;
    for (auto& m : w->messages()) n += (m.name == name && m.to == to) ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(PlayerMagazine, ClipLevelIsAddedAndTheGridGrowsToMatch) {
  struct Case {
    int clip_level;
    // The template holds 10 rounds and the clip level is added to it: level 1 gives 11, level 2
    // gives 12, and level 0 leaves 10.
    int magazine;
  } cases[] = {{1, 11}, {2, 12}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip_level);
    Rig rig;
    AMBPlayer* p = rig.mission(c.clip_level);
    AMBWeapon* w = p->current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ammo, c.magazine);
    EXPECT_EQ(w->ammoCount, c.magazine);
    // The fixture's grid holds four bullets; the rest are cloned, all shown.
    EXPECT_EQ(rig.ui("PlayerInterface/AmmoGrid")->transform().child_count(), size_t(c.magazine));
    // The child count alone would also accept bullets that were cloned but left hidden.
    EXPECT_EQ(rig.active_children("PlayerInterface/AmmoGrid"), c.magazine);
    sl::Transform& grid = rig.ui("PlayerInterface/AmmoGrid")->transform();
    // The last child is sure to be a clone, since even the smallest magazine here, 10, is larger
    // than the four bullets the grid starts with.
    sl::Transform& cloned = *grid.child(grid.child_count() - 1);
    EXPECT_NEAR(sl::quat_angle(cloned.rotation(), sl::quat_identity()), 0, 0.01) << "cloned bullets stand upright";
    EXPECT_EQ(cloned.local_scale(), grid.child(0)->local_scale());
    EXPECT_EQ(rig.ui("PlayerInterface/Crosshair")->get_component<sl::Image>()->sprite.name, "player_bullet");
  }
}

// Both rounds of the loop use one world and load the mission twice, so a bonus that leaked into
// the shared template would add up: 12 in the first mission, then 14 in the second.
TEST(PlayerMagazine, BonusGoesOnTheMissionCopyOnceAcrossMissions) {
  Rig rig;
  for (int mission = 0; mission < 2; ++mission) {
    SCOPED_TRACE(mission);
    AMBPlayer* p = rig.mission(2);
    EXPECT_EQ(p->current()->ammo, 12);
    // The weapon in hand must be an object of its own. If it were the template, firing and bonuses
    // would change what later missions start from.
    EXPECT_NE(&p->current()->object(), &*rig.w->load_template("player_rifle"));
  }
  EXPECT_EQ(rig.weapon_template("player_rifle")->ammo, 10);
}

TEST(PlayerMagazine, NoDefaultWeaponWarnsAndLeavesNothingToFire) {
  Rig rig;
  // The count is taken before the mission starts, so the comparison covers just the warnings of
  // this start, whatever was logged earlier.
  int before = sl::log::warning_count();
  AMBPlayer* p = rig.mission(1, [](AMBPlayer& p) { p.weapons.clear(); });
  EXPECT_EQ(p->current(), nullptr);
  EXPECT_EQ(sl::log::warning_count(), before + 1);
  const auto& lines = sl::log::captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "No default weapon assigned. Please assign at least one weapon in the weapons list or you won't be able to shoot"),
            lines.end());
}

TEST(PlayerWeapons, ReloadOfAnEmptyExtraWeaponMovesOn) {
  struct Case {
    const char* name;
    int slot2_bullets;
    int expected_slot;
  } cases[] = {{"next slot with bullets", 2, 2}, {"back to the default weapon", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    AMBPlayer* p = rig.mission(1, [&](AMBPlayer& p) {
      // Slots 1 and 2 name the same template but must count their bullets apart. With a shared
      // count, the 2 written to slot 2 in the first case would also replace the 0 in slot 1.
      p.weapons = {rig.weapon_template("player_rifle"), rig.weapon_template("player_pistol"), rig.weapon_template("player_pistol")};
    });
    // Reload works on the selected weapon, so the extra slot has to be in hand before it is
    // emptied. With 2 bullets in slot 2 the selection moves there; with 0 it falls back to slot 0.
    p->SetWeapon(1);
    p->weapons[1]->ammoCount = 0;
    p->weapons[2]->ammoCount = c.slot2_bullets;
    p->Reload(true);
    EXPECT_EQ(p->weaponIndex, c.expected_slot);
    EXPECT_EQ(p->weapons[1]->ammoCount, 0) << "an extra weapon is not refilled";
  }
}

TEST(PlayerWeapons, SlotsKeepTheirCopyAndItsBulletsBetweenSelections) {
  Rig rig;
  AMBPlayer* p = rig.mission(1, [&](AMBPlayer& p) { p.weapons.push_back(rig.weapon_template("player_pistol")); });
  p->SetWeapon(1);
  AMBWeapon* pistol = p->current();
  // A partly used magazine makes a refill or a fresh copy visible when the slot is selected again.
  pistol->ammoCount = 1;
  p->SetWeapon(0);
  p->SetWeapon(1);
  EXPECT_EQ(p->current(), pistol);
  EXPECT_EQ(pistol->ammoCount, 1);
  EXPECT_EQ(rig.weapon_template("player_pistol")->ammo, 3);
}

TEST(PlayerWeapons, WeaponPickupRefillsTheOwnedWeaponOnly) {
  Rig rig;
  AMBPlayer* p = rig.mission();
  p->current()->ammoCount = 2;
  p->PickupWeapon(rig.weapon_template("player_pistol"));
  EXPECT_EQ(p->current()->ammoCount, 2) << "a weapon the player does not own is ignored";

  // The owned rifle goes from 2 back to its full mission magazine, 10 from the template plus 1 for
  // the clip level. The pickup also adds its point and switches itself off.
  rig.pickup("Ammo")->Pickup(p);
  EXPECT_EQ(p->current()->ammoCount, 11);
  EXPECT_EQ(p->score, 1);
  EXPECT_FALSE(rig.w->find_path("Ammo")->active_self());
}

TEST(PlayerItems, NextAndUseCycleOverFilledSlots) {
  Rig rig;
  // The empty slot in the middle shows that the selection skips gaps: it goes from 0 to 2, then
  // wraps round to 0.
  AMBPlayer* p = rig.mission(1, [&](AMBPlayer& p) { p.items = {rig.pickup("MedKit"), nullptr, rig.pickup("Ammo")}; });
  EXPECT_EQ(p->itemIndex, 0);
  p->NextItem();
  EXPECT_EQ(p->itemIndex, 2);
  EXPECT_EQ(rig.ui("PlayerInterface/InventoryItems/ButtonNext/Text")->get_component<sl::Text>()->text, "2");
  p->NextItem();
  EXPECT_EQ(p->itemIndex, 0);
  // Using an item empties its slot and moves the selection on to the next filled one, here slot 2,
  // without a call to NextItem.
  p->UseItem();
  EXPECT_EQ(p->items[0], nullptr);
  EXPECT_EQ(p->itemIndex, 2);
  p->items[2] = nullptr;
  p->NextItem();
  EXPECT_EQ(p->itemIndex, -1) << "no item left: nothing selected";
}

TEST(PlayerItems, HealthPickupIsStoredWhenASlotIsFreeElseUsedAtOnce) {
  struct Case {
    const char* name;
    bool slots_full;
    int health_after_pickup;
  } cases[] = {{"free slot", false, 6}, {"all slots full", true, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    AMBPlayer* p = rig.mission();
    p->health = 6;
    if (c.slots_full) p->items = {rig.pickup("Hidden"), rig.pickup("Hidden"), rig.pickup("Hidden")};
    rig.pickup("MedKit")->Pickup(p);
    EXPECT_EQ(p->health, c.health_after_pickup);
    EXPECT_EQ(p->score, 5);
    rig.pickup("MedKit")->Pickup(p);  // taken already: nothing
    EXPECT_EQ(p->score, 5);
    if (!c.slots_full) {
      EXPECT_EQ(p->items[0], rig.pickup("MedKit"));
      p->UseItem();
      EXPECT_EQ(p->health, 8);
    }
  }
}

TEST(PlayerItems, UnspawnedPickupHidesUntilItsWaypoint) {
  Rig rig;
  rig.mission();
  EXPECT_FALSE(rig.w->find_path("Hidden")->active_self());
  // The second pickup is the contrast: the first frame must not hide every pickup.
  EXPECT_TRUE(rig.w->find_path("MedKit")->active_self());
}

TEST(PlayerHealth, LossesApplyEveryTimeButFlashOncePerHurtTime) {
  Rig rig;
  AMBPlayer* p = rig.mission();
  EXPECT_EQ(p->healthMax, 10);
  rig.w.step(60);  // the hurt time of creation runs out
  sl::SceneObject* flash = rig.ui("HurtEffect");
  ASSERT_FALSE(flash->active_self());
  p->ChangeHealth(-1);
  EXPECT_EQ(p->health, 9);
  EXPECT_TRUE(flash->active_self());
  // Hidden by hand, so that the next checks can tell a new flash from the one still showing.
  flash->set_active(false);
  rig.w.step(30);  // 0.5 s
  p->ChangeHealth(-1);
  EXPECT_EQ(p->health, 8);
  EXPECT_FALSE(flash->active_self()) << "a second flash within hurtTime";
  // Together with the 30 frames before, this is 61 frames, just over a second since the first
  // flash. The loss in between lowered health without flashing.
  rig.w.step(31);
  p->ChangeHealth(-1);
  EXPECT_TRUE(flash->active_self());
}

TEST(PlayerHealth, StaysWithinZeroAndMaximum) {
  Rig rig;
  AMBPlayer* p = rig.mission();
  p->ChangeHealth(5);
  EXPECT_EQ(p->health, 10);
  p->ChangeHealth(-2);
  // Health is 8 here, and 8 + 2147483647 does not fit in an int. The sum must be limited before it
  // can wrap to a negative number, which would read as death.
  p->ChangeHealth(2147483647);
  EXPECT_EQ(p->health, 10);
  // Health icons: one per health point.
  EXPECT_EQ(rig.ui("PlayerInterface/HealthGrid")->transform().child_count(), 10u);
}

TEST(PlayerDeath, ReportsTheLossOnceAndEndsTheMission) {
  Rig rig;
  AMBPlayer* p = rig.mission();
  p->health = 1;
  // 1 - 3 would be -2, but health stops at 0. The two calls after it find the player dead already
  // and must send nothing more.
  p->ChangeHealth(-3);
  EXPECT_EQ(p->health, 0);
  EXPECT_TRUE(p->isDead);
  p->ChangeHealth(-1);
  p->Die();
  EXPECT_EQ(rig.messages("player_dead", "HUD"), 1);
  ASSERT_EQ(rig.messages("GameOver", "Env"), 1);
  for (auto& m : rig.w->messages()) {
    if (m.name == "GameOver") {
      EXPECT_EQ(m.arg(), 2);
    }
  }
  EXPECT_FALSE(rig.w->find_path("Canvas")->active_self());
  // The messages are counted straight after the calls, while the controller's own flag is read
  // after one more frame.
  rig.w.step();
  EXPECT_TRUE(rig.w->find_with_tag("env")->get_component<Ambush::AMBGameController>()->isGameOver);
}

TEST(PlayerScore, ShownOnTheScoreText) {
  Rig rig;
  AMBPlayer* p = rig.mission();
  auto* text = rig.ui("TextScore")->get_component<sl::Text>();
  EXPECT_EQ(text->text, "0");  // the controller shows it on its first frame
  p->ChangeScore(25);
  p->ChangeScore(-5);
  EXPECT_EQ(p->score, 20);
  // No frame runs between the changes and this check, so ChangeScore itself has to write the text:
  // 0 + 25 - 5 = 20.
  EXPECT_EQ(text->text, "20");
}

TEST(PlayerReloadNotice, ShootButtonsHideWhileReloading) {
  Rig rig;
  AMBPlayer* p = rig.mission(1, [&](AMBPlayer& p) {
    // The score text and the dead message merely play the shoot button and the reload notice; the
    // test needs only their active flags.
    p.shoot_btn = {rig.ui("TextScore")};
    p.relaod_text = rig.ui("PlayerInterface/DeadMessage");
  });
  p->realod_called();
  EXPECT_FALSE(rig.ui("TextScore")->active_self());
  EXPECT_TRUE(rig.ui("PlayerInterface/DeadMessage")->active_self());
  p->relaod_complete();
  EXPECT_TRUE(rig.ui("TextScore")->active_self());
  EXPECT_FALSE(rig.ui("PlayerInterface/DeadMessage")->active_self());
}
