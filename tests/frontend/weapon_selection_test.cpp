/*
 * Checks the weapon panel: browsing, buying, equipping and starting a mission. Two states are kept
 * apart throughout, the card on view and the rifle saved in weapon_sel_1; moving through the cards
 * changes the first, while buying or equipping changes the second. Many tests pair a visible
 * result with the saved keys, so a panel that looks right but stores the wrong thing still fails.
 */
#include <gtest/gtest.h>

#include "engine/core/reflect_codecs.h"
#include "frontend/guns.h"
#include "shop_fixture.h"

// The probe's class lives in a header that the store tests include as well, so its registration is
// placed in one source file.
SL_REGISTER(ShopLoadingProbe)

namespace {

const std::string kRifle2 = "Card/Guns/Rifle2";

TEST(WeaponSelection, NewInstallOwnsRifleOneAndEveryOtherCardShowsItsLock) {
  ShopWorld s(10);
  s.open(s.ws);
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle1"));
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle1/Lock"));
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle1/Equipped"));
  EXPECT_EQ(s.text(s.ws, "Card/Coins/Value"), "10");
  for (int n = 2; n <= 4; ++n) {
    s.click(s.ws, "Card/Next");
    const std::string card = "Card/Guns/Rifle" + std::to_string(n);
    EXPECT_TRUE(s.shown(s.ws, card));
    EXPECT_TRUE(s.shown(s.ws, card + "/Lock")) << n;
    EXPECT_FALSE(s.shown(s.ws, card + "/Equip")) << n;
    // The fallback of -1 separates a saved 0 from a key that was never written: locked rifles must
    // have an explicit 0.
    EXPECT_EQ(s.store->get_int("weapons_unlocked_" + std::to_string(n), -1), 0);
  }
  s.click(s.ws, "Card/Next");  // from the last back to the first
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle1"));
  s.click(s.ws, "Card/Prev");
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle4"));
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 1) << "browsing alone does not change the selection";
}

// Each row tries to buy rifle 2. Exactly 500 coins are enough and leave 0, 1200 leave 700, and 499
// buy nothing. A negative balance and an absent one are refused too, without being altered. A
// successful purchase also equips the rifle.
TEST(WeaponSelection, BuyingARifleNeedsItsPriceFromTheDataAndSavesIt) {
  struct Row {
    int coins;
    bool write_coins, bought;
    int coins_after;
  };
  // Rifle 2 costs 500.
  for (Row r : {Row{500, true, true, 0}, Row{1200, true, true, 700}, Row{499, true, false, 499}, Row{-50, true, false, -50},
                Row{0, false, false, 0}}) {
    ShopWorld s(r.coins, r.write_coins);
    s.open(s.ws);
    s.click(s.ws, "Card/Next");
    s.click(s.ws, kRifle2 + "/Lock/Buy");
    SCOPED_TRACE(r.coins);
    EXPECT_EQ(s.coins(), r.coins_after);
    EXPECT_EQ(s.store->get_int("weapons_unlocked_2"), r.bought ? 1 : 0);
    EXPECT_EQ(s.store->get_int("weapon_sel_1"), r.bought ? 2 : 1);
    if (r.bought) {
      EXPECT_TRUE(s.shown(s.ws, kRifle2));
      EXPECT_FALSE(s.shown(s.ws, kRifle2 + "/Lock"));
      EXPECT_TRUE(s.shown(s.ws, kRifle2 + "/Equipped"));
      EXPECT_FALSE(s.nec->active_self());
    } else {
      // The not-enough-coins panel covers the weapon panel and OK brings it back.
      EXPECT_TRUE(s.nec->active_in_hierarchy());
      EXPECT_FALSE(s.ws->active_self());
      s.click(s.nec, "Box/Ok");
      EXPECT_TRUE(s.ws->active_in_hierarchy());
      EXPECT_FALSE(s.nec->active_self());
    }
  }
}

// The balance of 100 lies between the 50 on the edited label and the real price of 500, so a price
// read from the label would let the purchase through.
TEST(WeaponSelection, ATranslatedOrEditedPriceLabelDoesNotChangeThePrice) {
  ShopWorld s(100);
  s.open(s.ws);
  s.click(s.ws, "Card/Next");
  s.at(s.ws, kRifle2 + "/Lock/Buy/Price")->get_component<sl::Text>()->text = "KAUFEN 50";
  s.click(s.ws, kRifle2 + "/Lock/Buy");
  EXPECT_EQ(s.coins(), 100);
  EXPECT_EQ(s.store->get_int("weapons_unlocked_2"), 0);
}

TEST(WeaponSelection, BuyingAnOwnedRifleOnlyEquipsIt) {
  ShopWorld s(2000);
  s.store->set_int("weapons_unlocked_2", 1);
  s.open(s.ws);
  s.click(s.ws, "Card/Next");
  EXPECT_FALSE(s.shown(s.ws, kRifle2 + "/Lock"));
  // Sent as a message because the buy button is hidden for an owned rifle and click() would refuse
  // it.
  s.w->send_message(*s.ws, "buy_weapon");  // a stale buy button, or a second tap
  EXPECT_EQ(s.coins(), 2000);
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 2);
}

// Rifle 3 has upgrades saved although it is locked. Pressing play on its card must use rifle 1
// instead, so the record gets clip size 3 from weapon_1 and damage 1 because that key is absent,
// not the 5 and 4 of rifle 3.
TEST(WeaponSelection, ALockedRifleIsNeverSelectedOrPlayed) {
  ShopWorld s(0);
  s.store->set_int("weapon_1_clipsize", 3);
  s.store->set_int("weapon_3_clipsize", 5);
  s.store->set_int("weapon_3_damage", 4);
  s.open(s.ws);
  auto* sel = s.ws->get_component<weapon_selection>();
  // A direct request for a locked rifle is ignored as well.
  sel->select_btn(3);
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 1);
  s.click(s.ws, "Card/Next");
  s.click(s.ws, "Card/Next");  // rifle 3 shows, locked
  s.click(s.ws, "Card/Play");
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 1);
  game_data* record = game_data::Instance(*s.w);
  EXPECT_EQ(record->ist_clip_size, 3);
  EXPECT_EQ(record->ist_damage, 1);
  EXPECT_FALSE(s.ws->active_self());
  EXPECT_TRUE(s.loading->active_self());
  // Comparing the whole list also shows that loading was requested exactly once.
  EXPECT_EQ(s.loading->get_component<ShopLoadingProbe>()->asked, std::vector<std::string>{"1"});
}

// Rifle 3 exists but is locked; 0, 9 and -2 lie outside 1 to 4. Opening the panel repairs the
// saved key to 1 in each case.
TEST(WeaponSelection, AStoredSelectionThatIsUnknownOrLockedFallsBackToRifleOne) {
  for (int stored : {0, 3, 9, -2}) {
    ShopWorld s(0);
    s.store->set_int("weapon_sel_1", stored);
    s.open(s.ws);
    EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle1")) << stored;
    EXPECT_EQ(s.store->get_int("weapon_sel_1"), 1) << stored;
    auto* sel = s.ws->get_component<weapon_selection>();
    sel->next_weapon_btn_click(stored);
    // Browsing is less strict than selecting: card 3 may be viewed while locked, and only numbers
    // outside 1 to 4 fall back to card 1.
    EXPECT_EQ(sel->current_weapon, stored >= 1 && stored <= 4 ? stored : 1);
  }
}

TEST(WeaponSelection, PanelsReturnToThePanelTheyCovered) {
  ShopWorld s(0);
  s.open(s.ws);
  s.click(s.ws, "Card/Back");
  EXPECT_TRUE(s.main->active_self());
  EXPECT_FALSE(s.ws->active_self());

  s.open(s.ws);
  s.click(s.ws, "Card/Next");
  s.click(s.ws, kRifle2 + "/Upgrade");
  EXPECT_FALSE(s.ws->active_self());
  EXPECT_TRUE(s.wu->active_in_hierarchy());
  // The upgrade page follows the card on view, rifle 2, even though rifle 1 is still the equipped
  // one.
  EXPECT_TRUE(s.shown(s.wu, "Card/Pages/Rifle2"));
  EXPECT_FALSE(s.shown(s.wu, "Card/Pages/Rifle1"));
  s.click(s.wu, "Card/Back");
  EXPECT_FALSE(s.wu->active_self());
  EXPECT_TRUE(s.ws->active_in_hierarchy());
}

}  // namespace
