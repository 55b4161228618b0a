/*
 * Buys upgrades through the shop's panels and checks the stored level, the coins and the texts
 * against each other. open_upgrades walks from the shop to a rifle's upgrade page, whose rows are
 * inventory components. A row takes its level from the settings store, and a press pays the price
 * listed for the next level and stores that level. The last suite checks which rifle's page opens
 * when no usable choice was made.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "actors/GameManager.h"
#include "shop_fixture.h"

namespace {

const std::string kRow = "Card/Pages/Rifle1/ClipSize";

// The shop opens on rifle 1, so Next is pressed rifle - 1 times: not at all for rifle 1, once for
// rifle 2.
void open_upgrades(ShopWorld& s, int rifle) {
  s.open(s.ws);
  for (int i = 1; i < rifle; ++i) s.click(s.ws, "Card/Next");
  s.click(s.ws, "Card/Guns/Rifle" + std::to_string(rifle) + "/Upgrade");
}

TEST(Inventory, UpgradesCostEachStepOfThePriceListAndStopAtTheLastStep) {
  ShopWorld s(100000);
  open_upgrades(s, 1);
  inventory* row = s.at(s.wu, kRow)->get_component<inventory>();
  ASSERT_EQ(row->weapon_name, "weapon_1_clipsize");
  EXPECT_EQ(s.store->get_int("weapon_1_clipsize"), 1);
  EXPECT_EQ(s.text(s.wu, kRow + "/Percent"), "20 %");
  int spent = 0;
  for (int level = 2; level <= row->final_value; ++level) {
    // The list is indexed by the level being bought: going from 1 to 2 costs upgrade_prices[2],
    // and entries 0 and 1 are not charged here.
    EXPECT_EQ(s.text(s.wu, kRow + "/Price"), std::to_string(row->upgrade_prices[size_t(level)]));
    s.click(s.wu, kRow + "/Upgrade");
    spent += row->upgrade_prices[size_t(level)];
    EXPECT_EQ(s.store->get_int("weapon_1_clipsize"), level);
    EXPECT_EQ(s.coins(), 100000 - spent);
    EXPECT_EQ(s.text(s.wu, "Card/Coins/Value"), std::to_string(100000 - spent)) << "the panel's coins follow";
  }
  EXPECT_EQ(s.text(s.wu, kRow + "/Percent"), "100 %");
  EXPECT_EQ(s.text(s.wu, kRow + "/Price"), "UPGRADED");
  EXPECT_FALSE(s.shown(s.wu, kRow + "/Upgrade"));
  // A press that still arrives (a second tap, a script) buys nothing.
  row->upgrade_pressed();
  EXPECT_EQ(s.store->get_int("weapon_1_clipsize"), row->final_value);
  EXPECT_EQ(s.coins(), 100000 - spent);
}

TEST(Inventory, APriceListShorterThanTheStepsStopsAtItsLastPrice) {
  ShopWorld s(1000);
  sl::SceneObject& o = s.w->create_object("Row");
  // Kept inactive while the fields are filled in, so that the row starts up with its final name,
  // number and prices.
  o.set_active(false);
  auto* row = o.add_component<inventory>();
  row->inventory_name = "damage";
  row->weapon_number = 2;
  row->final_value = 3;
  // The list ends at index 2 although final_value is 3. The first press buys level 2 for 100; the
  // second finds no price for level 3 and changes nothing, which leaves 900 coins.
  row->upgrade_prices = {0, 0, 100};
  o.set_active(true);
  row->upgrade_pressed();
  row->upgrade_pressed();
  EXPECT_EQ(s.store->get_int("weapon_2_damage"), 2);
  EXPECT_EQ(s.coins(), 900);
  EXPECT_EQ(row->next_invent_no, 0);
}

TEST(Inventory, TheLabelIsNotThePrice) {
  ShopWorld s(1000);
  open_upgrades(s, 1);
  inventory* row = s.at(s.wu, kRow)->get_component<inventory>();
  // A false price in the label: the charge must still come from the list.
  s.at(s.wu, kRow + "/Price")->get_component<sl::Text>()->text = "1";
  s.click(s.wu, kRow + "/Upgrade");
  EXPECT_EQ(s.coins(), 1000 - row->upgrade_prices[2]);
}

TEST(Inventory, TooFewCoinsOpensTheNotEnoughCoinsPanelOverTheUpgradePage) {
  ShopWorld s(10);
  open_upgrades(s, 2);
  const std::string row = "Card/Pages/Rifle2/Zoom";
  s.click(s.wu, row + "/Upgrade");
  EXPECT_EQ(s.coins(), 10);
  EXPECT_EQ(s.store->get_int("weapon_2_zoom"), 1);
  EXPECT_TRUE(s.nec->active_in_hierarchy());
  EXPECT_FALSE(s.wu->active_self());
  s.click(s.nec, "Box/Ok");
  EXPECT_TRUE(s.wu->active_in_hierarchy());
  EXPECT_TRUE(s.shown(s.wu, "Card/Pages/Rifle2")) << "the same page comes back";
}

TEST(Inventory, TheBarAndPercentFollowTheLevel) {
  struct Row {
    int level;
    const char* percent;
  };
  // Each level is worth 20 percent, so 3 gives "60 %" and a fill of 0.6. A stored 0 is shown as it
  // is and not raised to 1.
  for (Row r : {Row{1, "20 %"}, Row{3, "60 %"}, Row{5, "100 %"}, Row{0, "0 %"}}) {
    ShopWorld s(0);
    s.store->set_int("weapon_1_clipsize", r.level);
    open_upgrades(s, 1);
    EXPECT_EQ(s.text(s.wu, kRow + "/Percent"), r.percent);
    EXPECT_FLOAT_EQ(s.at(s.wu, kRow + "/BarBack/Bar")->get_component<sl::Image>()->fill_amount(), std::min(1.0f, r.level * 0.2f));
  }
}

}  // namespace

namespace {

TEST(WeaponsUpgrade, OpenedWithoutAChosenRifleShowsTheEquippedRiflesPage) {
  // Neither 0 nor 9 leads to a page of its own, so the equipped rifle, 3, decides.
  for (int chosen : {0, 9}) {
    ShopWorld s(0);
    s.store->set_int("weapons_unlocked_3", 1);
    s.store->set_int("weapon_sel_1", 3);
    GameManager::weapon_upgrade_no = chosen;
    s.open(s.wu);
    EXPECT_TRUE(s.shown(s.wu, "Card/Pages/Rifle3")) << chosen;
    EXPECT_FALSE(s.shown(s.wu, "Card/Pages/Rifle1")) << chosen;
  }
  GameManager::weapon_upgrade_no = 0;
}

}  // namespace
