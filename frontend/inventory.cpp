#include "frontend/inventory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(inventory)

namespace {
// The upgrade level's key of rifle `n` for the row named `row`.
sl::BuiltSettingKey<int> row_key(int n, const std::string& row) {
  if (row == "clipsize") return keys::weapon_clipsize(n);
  if (row == "damage") return keys::weapon_damage(n);
  if (row == "zoom") return keys::weapon_zoom(n);
  return {"weapon_" + std::to_string(n) + "_" + row};  // a row the design does not name keeps its own key
}
}  // namespace

void inventory::reflect(sl::TypeBuilder<inventory>& t) {
  t.field("inventory_name", &inventory::inventory_name);
  t.field("weapon_number", &inventory::weapon_number);
  t.field("initial_value", &inventory::initial_value);
  t.field("final_value", &inventory::final_value);
  t.field("upgrade_prices", &inventory::upgrade_prices);
  t.field("upgrade_price_text", &inventory::upgrade_price_text);
  t.field("upgrade_btn", &inventory::upgrade_btn);
  t.field("bar_image", &inventory::bar_image);
  t.field("percentage_text", &inventory::percentage_text);
  t.field("not_enough_coinobj", &inventory::not_enough_coinobj);
  t.field("weapon_upgrade", &inventory::weapon_upgrade);
  t.field("weapon_name", &inventory::weapon_name);
  t.field("next_invent_no", &inventory::next_invent_no);
  t.message("fill_bar", &inventory::fill_bar);
  t.message("upgrade_pressed", &inventory::upgrade_pressed);
}

void inventory::awake() {
  weapon_name = row_key(weapon_number, inventory_name).name;
  if (sl::SettingsStore* store = settings(); store && !store->has_key(weapon_name)) store->set_int(weapon_name, initial_value);
  if (last_level() < final_value)
    sl::log::errorf("upgrade row {}: upgrade_prices has no price past level {} (final_value {}); the row stops there",
                    weapon_name, last_level(), final_value);
}

int inventory::last_level() const {
  // Element n prices level n, so a list of size s prices levels up to s - 1.
  return std::min(final_value, int(upgrade_prices.size()) - 1);
}

int inventory::level() const {
  sl::SettingsStore* store = settings();
  return store ? store->get_int(weapon_name, initial_value) : initial_value;
}

void inventory::fill_bar() {
  const int lv = level();
  const float fill = float(lv) * 0.2f;
  if (bar_image) bar_image->set_fill_amount(fill);
  if (percentage_text) percentage_text->text = std::to_string(int(std::nearbyint(fill * 100.0f))) + " %";
  const int* price = lv < last_level() ? shop::at(upgrade_prices, lv + 1) : nullptr;
  if (price && *price >= 0) {
    next_invent_no = lv + 1;
    if (upgrade_price_text) upgrade_price_text->text = std::to_string(*price);
    shop::set_shown(upgrade_btn, true);
  } else {
    next_invent_no = 0;
    shop::set_shown(upgrade_btn, false);
    if (upgrade_price_text) upgrade_price_text->text = "UPGRADED";
  }
}

void inventory::upgrade_pressed() {
  sl::SettingsStore* store = settings();
  if (!store) return;
  // The level and its price are read again from the store and the list, never from the label:
  // a stale or translated label cannot sell a level twice or past the last one.
  fill_bar();
  if (next_invent_no <= 0) return;
  const int price = upgrade_prices[size_t(next_invent_no)];
  const int balance = shop::coins(store);
  if (shop::can_pay(balance, price)) {
    store->set_int(weapon_name, next_invent_no);
    fill_bar();
    store->set_int(keys::total_coins, balance - price);
    // The weapon panel's coins; it is hidden while this panel shows, so the displays here refresh too.
    sl::Transform& root = transform().root();
    for (size_t i = 0; i < root.child_count(); ++i)
      if (sl::Transform* c = root.child(i); c && c->object().name() == "Weapon_Selection")
        world().send_message(c->object(), msg::show_total_coins);
    shop::refresh_displays(world());
    return;
  }
  if (!not_enough_coinobj) return;
  not_enough_coinobj->set_active(true);
  if (weapon_upgrade) {
    world().send_message(*not_enough_coinobj, msg::set_prev_panel, weapon_upgrade.get());
    weapon_upgrade->set_active(false);
  }
}
