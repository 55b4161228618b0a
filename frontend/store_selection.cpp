/*
 * Sells item packs against the coin balance in the settings store. The buy methods each name a
 * count key and a member, and purchase does the shared work: it checks the pack and the balance,
 * writes coins and count, then has get_count_of_items reload the members and refresh the displays.
 * The members are copies; the store decides. When an object tagged Player exists, the panel also
 * holds the clock while open and passes fresh counts to the HUD.
 */
#include "frontend/store_selection.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/InGameGUI.h"
#include "frontend/names.h"
#include "frontend/purchase_meta.h"
#include "frontend/shop_helpers.h"
#include "mission/names.h"

SL_REGISTER(store_selection)

void store_selection::reflect(sl::TypeBuilder<store_selection>& t) {
  t.field("nec_panel", &store_selection::nec_panel);
  t.field("prev_panel", &store_selection::prev_panel);
  t.field("is_game_play", &store_selection::is_game_play);
  t.field("total_coins", &store_selection::total_coins);
  t.field("total_medi_pack", &store_selection::total_medi_pack);
  t.field("total_air_strike_pack", &store_selection::total_air_strike_pack);
  t.field("total_autoshoot_pack", &store_selection::total_autoshoot_pack);
  t.field("total_rocket_pack", &store_selection::total_rocket_pack);
  t.message("buy_medic_pack", &store_selection::buy_medic_pack);
  t.message("buy_air_strike_pack", &store_selection::buy_air_strike_pack);
  t.message("buy_auto_shoot", &store_selection::buy_auto_shoot);
  t.message("buy_rocket_pack", &store_selection::buy_rocket_pack);
  t.message("get_count_of_items", &store_selection::get_count_of_items);
  t.message("show_values_function", &store_selection::show_values_function);
  t.message("back_pressed", &store_selection::back_pressed);
  t.message("set_prev_panel", &store_selection::set_prev_panel);
  t.message("prev_panel_store", &store_selection::prev_panel_store);
  t.message("medikit_btn_pressed", &store_selection::medikit_btn_pressed);
  t.message("autoshoot_btn_pressed", &store_selection::autoshoot_btn_pressed);
  t.message("open_store_panel_no", &store_selection::open_store_panel_no);
}

void store_selection::start() {
  // The mission flag is worked out only here, so start asks for the clock hold itself: an
  // on_enable that ran earlier would have seen the flag's old value.
  is_game_play = find_with_tag(tags::Player) != nullptr;
  get_count_of_items();
  if (is_game_play) world().clock().request(sl::ClockRequest::store, 0);
}

void store_selection::on_enable() {
  // Takes the hold again on a later opening, since on_disable released it.
  if (is_game_play) world().clock().request(sl::ClockRequest::store, 0);
  get_count_of_items();
}

// Only the store's own hold is lifted: a pause or slow motion asked for elsewhere stays.
void store_selection::on_disable() { world().clock().release(sl::ClockRequest::store); }

// Without a store the members keep their old values, but the displays are still told to refresh.
void store_selection::get_count_of_items() {
  if (sl::SettingsStore* store = settings()) {
    total_coins = store->get_int(keys::total_coins);
    total_medi_pack = store->get_int(keys::medic_pack_count);
    total_air_strike_pack = store->get_int(keys::air_strike_count);
    total_autoshoot_pack = store->get_int(keys::autoshoot_count);
    total_rocket_pack = store->get_int(keys::rocket_count);
    // The mission's item counts: no item controller keeps them yet, so the HUD hears the new
    // counts directly and its item buttons use what was just bought.
    if (is_game_play)
      if (sl::SceneObject* gui = find_with_tag(tags::ingamegui))
        if (InGameGUI* hud = gui->get_component<InGameGUI>())
          hud->set_items_gui_values(total_air_strike_pack, total_medi_pack, store->get_int(keys::shield_count), total_autoshoot_pack);
  }
  show_values_function();
}

void store_selection::show_values_function() { shop::refresh_displays(world()); }

// Returns true only after both writes. `key` is the count to raise and `mirror` the member that
// copies it. With 500 coins, a price of 200, a pack of 3 and 2 already owned, it leaves 300 coins
// and a count of 5.
bool store_selection::purchase(sl::SceneObject* item, const sl::SettingKey<int>& key, int& mirror) {
  shop::click(world());
  sl::SettingsStore* store = settings();
  purchase_meta* pack = item ? item->get_component<purchase_meta>() : nullptr;
  if (!pack) {
    sl::log::errorf("item store: the clicked item {} has no purchase_meta", item ? item->name() : std::string("(none)"));
    return false;
  }
  // Subtracting a negative price would add coins, and a negative pack size would take items away,
  // so both are refused before anything is written.
  if (pack->price < 0 || pack->number_of_items < 0) {
    sl::log::errorf("item store: item {} has a negative price or pack size", item->name());
    return false;
  }
  if (!store) return false;
  // The balance is read afresh, because the member may be older than the last change to the coins.
  total_coins = store->get_int(keys::total_coins);
  // For a pack that costs something this also keeps the subtraction below from going under zero. A
  // free pack passes even with a negative balance and leaves it unchanged.
  if (!shop::can_pay(total_coins, pack->price)) {
    if (nec_panel) {
      nec_panel->set_active(true);
      // Hands this store to the panel as its previous panel.
      world().send_message(*nec_panel, msg::set_prev_panel, &object());
    }
    return false;
  }
  total_coins -= pack->price;
  store->set_int(keys::total_coins, total_coins);
  // The sum stops at INT_MAX, so a very large count cannot wrap round to a negative one.
  mirror = shop::add_clamped(store->get_int(key), pack->number_of_items);
  store->set_int(key, mirror);
  get_count_of_items();
  return true;
}

void store_selection::buy_medic_pack(sl::SceneObject* item) { purchase(item, keys::medic_pack_count, total_medi_pack); }
void store_selection::buy_air_strike_pack(sl::SceneObject* item) { purchase(item, keys::air_strike_count, total_air_strike_pack); }
void store_selection::buy_auto_shoot(sl::SceneObject* item) { purchase(item, keys::autoshoot_count, total_autoshoot_pack); }

void store_selection::buy_rocket_pack(sl::SceneObject* item) {
  // The gun is told about new rockets only after a completed purchase during a mission; a refused
  // purchase leaves its count alone.
  if (!purchase(item, keys::rocket_count, total_rocket_pack) || !is_game_play) return;
  if (sl::SceneObject* gun = find_with_tag(tags::gun)) world().send_message(*gun, msg::update_rocket);
}

void store_selection::back_pressed() {
  shop::click(world());
  // With nowhere to return to, closing would leave an empty screen.
  if (!prev_panel) {
    sl::log::error("item store: no panel to return to");
    return;
  }
  prev_panel->set_active(true);
  // Switching this object off leads to on_disable, which releases the store's clock hold, so the
  // mission can go on before the HUD messages below matter to the player.
  object().set_active(false);
  if (!is_game_play) return;
  if (sl::SceneObject* hud = find_with_tag(tags::ingamegui)) {
    world().send_message(*hud, msg::ShowIngameObjects);
    world().send_message(*hud, msg::Hide_Banner);
  }
}

void store_selection::set_prev_panel(sl::SceneObject* panel) { prev_panel = panel; }

// Unlike set_prev_panel, this also closes the store at once, without showing the recorded panel.
void store_selection::prev_panel_store(sl::SceneObject* panel) {
  prev_panel = panel;
  object().set_active(false);
}

// This handler and the two below ignore their number and only send the click.
void store_selection::medikit_btn_pressed(int) { shop::click(world()); }
void store_selection::autoshoot_btn_pressed(int) { shop::click(world()); }
void store_selection::open_store_panel_no(int) { shop::click(world()); }
