/*
 * Shows one rifle's clip-size level as marks, with the price of the next step. awake builds the
 * settings key and seeds a missing level, and on_enable reads that key to draw the row, so awake
 * has to run first.
 */
#include "frontend/clip_size_controller.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(clip_size_controller)

void clip_size_controller::reflect(sl::TypeBuilder<clip_size_controller>& t) {
  t.field("weapon_number", &clip_size_controller::weapon_number);
  t.field("initial_value", &clip_size_controller::initial_value);
  t.field("final_value", &clip_size_controller::final_value);
  t.field("blips", &clip_size_controller::blips);
  t.field("upgrade_prices", &clip_size_controller::upgrade_prices);
  t.field("upgrade_price_text", &clip_size_controller::upgrade_price_text);
  t.field("upgrade_btn", &clip_size_controller::upgrade_btn);
  t.field("weapon_name", &clip_size_controller::weapon_name);
}

void clip_size_controller::awake() {
  weapon_name = keys::weapon_clipsize(weapon_number).name;
  if (sl::SettingsStore* store = settings(); store && !store->has_key(weapon_name)) store->set_int(weapon_name, initial_value);
}

void clip_size_controller::on_enable() {
  sl::SettingsStore* store = settings();
  const int level = store ? store->get_int(weapon_name, initial_value) : initial_value;
  // Mark i stands for level i: at level 2 with four blips, 1 and 2 show and 3 is hidden.
  for (int i = 1; i < int(blips.size()); ++i) shop::set_shown(blips[size_t(i)], i <= level);
  // Past the last priced level nothing is offered, as at the final level.
  const int last = std::min(final_value, int(upgrade_prices.size()) - 1);
  // Prices are indexed by the level being bought. With final_value 3 and four prices, last is 3:
  // level 2 asks for entry 3, while level 3 gets null, which hides the button and blanks the
  // price.
  const int* price = level < last ? shop::at(upgrade_prices, level + 1) : nullptr;
  shop::set_shown(upgrade_btn, price != nullptr);
  if (upgrade_price_text) upgrade_price_text->text = price ? std::to_string(*price) : "";
}
