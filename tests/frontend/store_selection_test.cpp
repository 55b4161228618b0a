/*
 * Checks buying and navigation in the item store, using the panels of ShopWorld. A purchase is
 * made by clicking a tile's button and is then checked in the saved count, the coin balance and
 * the labels. The remaining tests cover refused purchases, the way back to the covered panel, and
 * the pause the store holds during a mission.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "frontend/InGameGUI.h"
#include "frontend/purchase_meta.h"
#include "shop_fixture.h"

namespace {

// Pairs a tile's name in the panel with the settings key that counts the item.
struct Pack {
  const char* tile;
  const char* key;
};
const Pack kPacks[] = {{"Medic", "medic_pack_count"}, {"AirStrike", "air_strike_count"},
                       {"AutoShoot", "autoshoot_count"}, {"Rockets", "rocket_count"}};

// Opens the store as another panel would: the caller hides itself, shows the store and names
// itself as the panel to return to. The message follows the activation.
void open_store(ShopWorld& s, sl::SceneObject* from) {
  from->set_active(false);
  s.shop->set_active(true);
  s.w->send_message(*s.shop, "set_prev_panel", from);
  s.w.step();
}

TEST(StoreSelection, APurchaseAddsThePackToTheCountAndTakesItsPrice) {
  for (const Pack& p : kPacks) {
    SCOPED_TRACE(p.tile);
    ShopWorld s(1000);
    s.store->set_int(p.key, 2);
    open_store(s, s.main);
    const std::string tile = std::string("Card/Items/") + p.tile;
    // Price and pack size are read from the tile's own purchase_meta, so the test still holds when
    // the shop data is changed.
    purchase_meta* meta = s.at(s.shop, tile)->get_component<purchase_meta>();
    EXPECT_EQ(s.text(s.shop, tile + "/Buy/Price"), std::to_string(meta->price));
    EXPECT_EQ(s.text(s.shop, tile + "/Owned/Value"), "2");
    s.click(s.shop, tile + "/Buy");
    EXPECT_EQ(s.store->get_int(p.key), 2 + meta->number_of_items);
    EXPECT_EQ(s.coins(), 1000 - meta->price);
    EXPECT_EQ(s.text(s.shop, tile + "/Owned/Value"), std::to_string(2 + meta->number_of_items));
    EXPECT_EQ(s.text(s.shop, "Card/Coins/Value"), std::to_string(1000 - meta->price));
  }
}

TEST(StoreSelection, ExactlyThePriceLeavesNothingAndOneCoinLessBuysNothing) {
  for (int extra : {0, -1}) {
    ShopWorld s(0);
    open_store(s, s.main);
    const int price = s.at(s.shop, "Card/Items/AutoShoot")->get_component<purchase_meta>()->price;
    // The balance is set after the store has opened, so the click has to read the current value
    // and not one remembered from opening.
    s.store->set_int("total_coins", price + extra);
    s.click(s.shop, "Card/Items/AutoShoot/Buy");
    EXPECT_EQ(s.coins(), extra == 0 ? 0 : price - 1);
    // One AutoShoot pack holds three, so the count goes from 0 to 3, or stays at 0 when a coin is
    // missing.
    EXPECT_EQ(s.store->get_int("autoshoot_count"), extra == 0 ? 3 : 0);
    EXPECT_EQ(s.nec->active_in_hierarchy(), extra != 0);
    if (extra != 0) {
      s.click(s.nec, "Box/Ok");
      EXPECT_TRUE(s.shop->active_in_hierarchy()) << "OK returns to the store";
    }
  }
}

// A negative price, a negative pack size, an object without purchase_meta and a null object must
// each leave both coins and count untouched.
TEST(StoreSelection, BrokenItemsSellNothing) {
  ShopWorld s(1000);
  open_store(s, s.main);
  purchase_meta* meta = s.at(s.shop, "Card/Items/Medic")->get_component<purchase_meta>();
  meta->price = -100;  // would hand out coins
  s.click(s.shop, "Card/Items/Medic/Buy");
  meta->price = 10;
  meta->number_of_items = -5;
  s.click(s.shop, "Card/Items/Medic/Buy");
  s.shop->get_component<store_selection>()->buy_medic_pack(s.main);  // no purchase_meta there
  s.shop->get_component<store_selection>()->buy_medic_pack(nullptr);
  EXPECT_EQ(s.coins(), 1000);
  EXPECT_EQ(s.store->get_int("medic_pack_count"), 0);
}

TEST(StoreSelection, BackReturnsToThePanelItCovered) {
  ShopWorld s(0);
  s.open(s.ws);
  open_store(s, s.ws);
  s.click(s.shop, "Card/Back");
  EXPECT_FALSE(s.shop->active_self());
  EXPECT_TRUE(s.ws->active_in_hierarchy());
  // prev_panel_store records the panel and closes the store at once.
  s.shop->set_active(true);
  // Unlike set_prev_panel, this message also closes the store. Back, once the store is reopened,
  // must lead to the main panel and no longer to the weapon panel.
  s.w->send_message(*s.shop, "prev_panel_store", s.main);
  EXPECT_FALSE(s.shop->active_self());
  s.shop->set_active(true);
  s.click(s.shop, "Card/Back");
  EXPECT_TRUE(s.main->active_self());
}

// With objects tagged Player and ingamegui present, the store recognises a running mission, stops
// time while open and starts it again on Back.
TEST(StoreSelection, InAMissionTimeStandsStillWhileTheStoreIsOpen) {
  ShopWorld s(500);
  sl::SceneObject& player = s.w->create_object("Player");
  player.set_tag("Player");
  sl::SceneObject& hud = s.w->create_object("HUD");
  hud.set_tag("ingamegui");
  hud.add_component<sl::test::Recorder>();
  InGameGUI* gui = hud.add_component<InGameGUI>();
  s.w.step();
  open_store(s, s.main);
  EXPECT_TRUE(s.shop->get_component<store_selection>()->is_game_play);
  EXPECT_EQ(s.w->time().time_scale, 0.0f);
  // Stepping goes on with time at zero, and the buttons have to work in that state.
  s.w.step(3);
  s.click(s.shop, "Card/Items/Rockets/Buy");
  EXPECT_EQ(s.store->get_int("rocket_count"), 2);
  s.click(s.shop, "Card/Items/AutoShoot/Buy");
  EXPECT_EQ(gui->total_autoshoot, 3) << "the HUD's item buttons see the purchase";
  s.click(s.shop, "Card/Back");
  EXPECT_EQ(s.w->time().time_scale, 1.0f);
  bool told = false;
  // Closing the store also sends this message, which the recorder on the HUD makes visible to the
  // test.
  for (const auto& m : s.w->messages()) told = told || m.name == "ShowIngameObjects";
  EXPECT_TRUE(told);
  // A pause held elsewhere stays when the store closes.
  s.w->clock().request(sl::ClockRequest::pause, 0);
  open_store(s, s.main);
  s.click(s.shop, "Card/Back");
  // Closing gives up only the store's own hold on time; the pause requested above remains in
  // force.
  EXPECT_EQ(s.w->time().time_scale, 0.0f);
}

}  // namespace
