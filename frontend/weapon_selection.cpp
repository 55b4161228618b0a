/*
 * Runs the rifle cards: browsing, buying, equipping, upgrading and starting the mission.
 * current_weapon is the card on show, while game_data holds the equipped rifle; the browse buttons
 * move only the first, and set_game_data_values carries it over if that rifle is owned. Ownership
 * and coins are kept in the settings store. Rifle numbers begin at 1 and index the lists directly,
 * so entry 0 of guns is never shown.
 */
#include "frontend/weapon_selection.h"

#include <string>

#include "actors/GameManager.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/game_data.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(weapon_selection)

void weapon_selection::reflect(sl::TypeBuilder<weapon_selection>& t) {
  t.field("guns", &weapon_selection::guns);
  t.field("loading_panel", &weapon_selection::loading_panel);
  t.field("main_menu", &weapon_selection::main_menu);
  t.field("not_enough_coinobj", &weapon_selection::not_enough_coinobj);
  t.field("weapon_panel", &weapon_selection::weapon_panel);
  t.field("weapon_upgrade_panel", &weapon_selection::weapon_upgrade_panel);
  t.field("upgrade_guns", &weapon_selection::upgrade_guns);
  t.field("weapon_prices", &weapon_selection::weapon_prices);
  t.field("total_weapons", &weapon_selection::total_weapons);
  t.field("current_weapon", &weapon_selection::current_weapon);
  t.message("show_total_coins", &weapon_selection::show_total_coins);
  t.message("activate_weapon", &weapon_selection::activate_weapon);
  t.message("set_game_data_values", &weapon_selection::set_game_data_values);
  t.message("disable_all", &weapon_selection::disable_all);
  t.message("select_btn", &weapon_selection::select_btn);
  t.message("next_weapon_btn_click", &weapon_selection::next_weapon_btn_click);
  t.message("next_weapon_btn_click_2", &weapon_selection::next_weapon_btn_click_2);
  t.message("prev_weapon_btn_click", &weapon_selection::prev_weapon_btn_click);
  t.message("buy_weapon", &weapon_selection::buy_weapon);
  t.message("next_pressed", &weapon_selection::next_pressed);
  t.message("back_pressed", &weapon_selection::back_pressed);
  t.message("rate_us_pressed", &weapon_selection::rate_us_pressed);
  t.message("upgrade_character", &weapon_selection::upgrade_character);
  t.message("back_of_upgrade_panel", &weapon_selection::back_of_upgrade_panel);
}

// Four entries in guns give 3, for rifles 1 to 3. An empty list gives 0 instead of -1.
void weapon_selection::awake() { total_weapons = guns.empty() ? 0 : int(guns.size()) - 1; }

void weapon_selection::on_enable() {
  show_total_coins();
  // Must run before set_game_data_values, which works from the current_weapon chosen here.
  activate_weapon();
  set_game_data_values();
}

bool weapon_selection::owns(int no) const {
  if (!is_rifle(no)) return false;
  sl::SettingsStore* store = settings();
  const auto key = keys::weapons_unlocked(no);
  // With no saved entry, or no store, only rifle 1 counts as owned. Once an entry exists it
  // decides, even for rifle 1.
  if (!store || !store->has_key(key)) return no == 1;
  return store->get_int(key) != 0;
}

int weapon_selection::selected_rifle() const {
  const int a = game_data::Instance(world())->ist_weapon_no();
  // Rifle 1 is the fallback without an ownership check of its own, so callers get a rifle number
  // in every case.
  return owns(a) ? a : 1;
}

int weapon_selection::price_of(int no) const {
  const int* p = shop::at(weapon_prices, no);
  // -1 marks a missing price and keeps it apart from 0, which means free.
  return p ? *p : -1;
}

void weapon_selection::show_total_coins() { shop::refresh_displays(world()); }

void weapon_selection::show_only(int no) {
  // The loop starts at 1, so passing 0 matches no card and hides them all; disable_all depends on
  // this.
  for (int i = 1; i < int(guns.size()); ++i) shop::set_shown(guns[size_t(i)], i == no);
}

void weapon_selection::activate_weapon() {
  // A stored number that is not an owned rifle (never set, edited, or a rifle taken out) shows rifle 1.
  current_weapon = selected_rifle();
  show_only(current_weapon);
}

void weapon_selection::set_game_data_values() {
  game_data* record = game_data::Instance(world());
  // Only an owned rifle becomes the selection: browsing onto a locked card and pressing play
  // takes the equipped rifle into the mission.
  if (owns(current_weapon)) record->set_ist_weapon_no(current_weapon);
  // Read back from the record, since a locked card did not change it. With rifle 2 equipped and
  // locked rifle 3 on show, this gives 2; if the recorded rifle is not owned either, it gives 1
  // and the record is corrected.
  const int rifle = selected_rifle();
  if (record->ist_weapon_no() != rifle) record->set_ist_weapon_no(rifle);
  // Taken last, once the rifle number is settled, so the levels belong to the rifle that enters
  // the mission.
  record->take_rifle_levels(rifle);
}

void weapon_selection::disable_all() { show_only(0); }

// Equips without redrawing the cards or taking the rifle's levels; next_pressed takes the levels
// through set_game_data_values.
void weapon_selection::select_btn(int no) {
  if (!owns(no)) {
    sl::log::warnf("weapon selection: rifle {} is not owned and cannot be selected", no);
    return;
  }
  current_weapon = no;
  game_data::Instance(world())->set_ist_weapon_no(no);
}

void weapon_selection::next_weapon_btn_click(int wep_no) {
  // Ownership is not checked, because a locked rifle has to be on show before buy_weapon can sell
  // it.
  current_weapon = is_rifle(wep_no) ? wep_no : 1;
  show_only(current_weapon);
  shop::click(world());
}

void weapon_selection::next_weapon_btn_click_2() {
  // Wraps past the end: with three rifles the order is 1, 2, 3, 1. A number outside the range
  // starts again at 1.
  current_weapon = current_weapon >= total_weapons || current_weapon < 1 ? 1 : current_weapon + 1;
  show_only(current_weapon);
  shop::click(world());
}

void weapon_selection::prev_weapon_btn_click() {
  // Wraps the other way, from 1 to the last rifle; a number above the range also lands on the last
  // one.
  current_weapon = current_weapon <= 1 || current_weapon > total_weapons ? total_weapons : current_weapon - 1;
  show_only(current_weapon);
  shop::click(world());
}

void weapon_selection::buy_weapon() {
  shop::click(world());
  const int no = current_weapon;
  if (!is_rifle(no)) return;
  sl::SettingsStore* store = settings();
  if (!store) return;
  if (owns(no)) {
    // Already paid for: buying again only equips it.
    game_data::Instance(world())->set_ist_weapon_no(no);
    activate_weapon();
    show_total_coins();
    return;
  }
  // The price comes from the data, never from the label (which the localiser may rewrite).
  const int price = price_of(no);
  // Must be caught before can_pay, which would accept a negative price for any balance of 0 or
  // more.
  if (price < 0) {
    sl::log::errorf("weapon selection: no price for rifle {} in weapon_prices", no);
    return;
  }
  const int balance = shop::coins(store);
  if (shop::can_pay(balance, price)) {
    // Ownership and selection are both stored before activate_weapon, because selected_rifle
    // checks them and would otherwise bring up another card.
    store->set_int(keys::weapons_unlocked(no), 1);
    game_data::Instance(world())->set_ist_weapon_no(no);
    disable_all();
    activate_weapon();
    // Written before show_total_coins, which makes the displays read the store: 900 coins and a
    // price of 650 show as 250.
    store->set_int(keys::total_coins, balance - price);
    show_total_coins();
    set_game_data_values();
    return;
  }
  // With no such panel the weapon panel simply stays open.
  if (!not_enough_coinobj) return;
  not_enough_coinobj->set_active(true);
  // The panel to hide is weapon_panel, or this object if none is set. The same one is passed on as
  // the previous panel, so the panel that opens knows what it replaced.
  sl::SceneObject& panel = weapon_panel ? *weapon_panel : object();
  world().send_message(*not_enough_coinobj, msg::set_prev_panel, &panel);
  panel.set_active(false);
}

void weapon_selection::next_pressed() {
  // Settles the equipped rifle and its levels before the gameplay scene is asked for.
  set_game_data_values();
  shop::click(world());
  // Without a loading screen hiding the panel would leave the player on an empty menu.
  if (!loading_panel) {
    sl::log::error("weapon selection: no loading panel to start the mission with");
    return;
  }
  object().set_active(false);
  loading_panel->set_active(true);
  world().send_message(*loading_panel, msg::start_loading, std::string(scenes::gameplay), sl::Receiver::required);
}

void weapon_selection::back_pressed() {
  shop::click(world());
  object().set_active(false);
  shop::set_shown(main_menu, true);
  shop::screen_change(world());
}

void weapon_selection::rate_us_pressed() { shop::click(world()); }

void weapon_selection::upgrade_character(int num) {
  // Kept in a static so that back_of_upgrade_panel can find the page opened here.
  GameManager::weapon_upgrade_no = num;
  shop::click(world());
  shop::set_shown(weapon_panel, false);
  shop::set_shown(weapon_upgrade_panel, true);
  // A number outside the list opens the upgrade panel with no page switched on.
  if (const auto* page = shop::at(upgrade_guns, num)) shop::set_shown(*page, true);
}

void weapon_selection::back_of_upgrade_panel() {
  shop::click(world());
  // The page is switched off along with its panel; left active, it would appear together with the
  // next rifle's page.
  if (const auto* page = shop::at(upgrade_guns, GameManager::weapon_upgrade_no)) shop::set_shown(*page, false);
  shop::set_shown(weapon_upgrade_panel, false);
  shop::set_shown(weapon_panel, true);
}
