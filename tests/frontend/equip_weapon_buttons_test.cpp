/*
 * Clicks through the weapon shop's cards and checks which of a rifle's two buttons is shown,
 * together with the saved selection and the live record.
 */
#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace {

TEST(EquipWeaponButtons, EquippingAnOwnedRifleMovesTheBadgeAndTheRecord) {
  ShopWorld s(0);
  s.store->set_int("weapons_unlocked_3", 1);
  // A zoom of 4 expected in the live record later shows that equipping also brings over the
  // rifle's saved upgrade.
  s.store->set_int("weapon_3_zoom", 4);
  s.open(s.ws);
  s.click(s.ws, "Card/Prev");
  s.click(s.ws, "Card/Prev");  // 1 -> 4 -> 3
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle3/Equip"));
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle3/Equipped"));
  s.click(s.ws, "Card/Guns/Rifle3/Equip");
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 3);
  EXPECT_EQ(game_data::Instance(*s.w)->zoom, 4);
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle3/Equipped"));
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle3/Equip"));
  s.click(s.ws, "Card/Next");
  s.click(s.ws, "Card/Next");  // 3 -> 4 -> 1
  EXPECT_TRUE(s.shown(s.ws, "Card/Guns/Rifle1/Equip"));
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle1/Equipped"));
}

TEST(EquipWeaponButtons, ALockedCardOffersNeitherButton) {
  ShopWorld s(0);
  s.open(s.ws);
  s.click(s.ws, "Card/Next");
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle2/Equip"));
  EXPECT_FALSE(s.shown(s.ws, "Card/Guns/Rifle2/Equipped"));
  // Calling the handler directly goes round the hidden button, so the handler itself has to refuse
  // a locked rifle.
  s.at(s.ws, "Card/Guns/Rifle2")->get_component<equip_weapon_buttons>()->btn_equip();
  EXPECT_EQ(s.store->get_int("weapon_sel_1"), 1);
}

}  // namespace
