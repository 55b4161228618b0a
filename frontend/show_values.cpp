/*
 * Turns one stored count into text, chosen by kind, each time the display starts or is enabled.
 * The settings store holds the real numbers and the count members are copies from the last read,
 * so the shop panels call shop::refresh_displays after a change to make the displays read again.
 */
#include "frontend/show_values.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(show_values)

void show_values::reflect(sl::TypeBuilder<show_values>& t) {
  t.field("type", &show_values::kind);
  t.field("text", &show_values::text);
  t.field("coins_count", &show_values::coins_count);
  t.field("medic", &show_values::medic);
  t.field("airstrike", &show_values::airstrike);
  t.field("autoshoot", &show_values::autoshoot);
  t.field("total_str", &show_values::total_str);
  t.message("show", &show_values::show);
  t.message("show_all_values", &show_values::show_all_values);
}

void show_values::awake() { read_counts(); }

void show_values::read_counts() {
  // With no store the members keep their earlier values.
  sl::SettingsStore* store = settings();
  if (!store) return;
  coins_count = store->get_int(keys::total_coins);
  medic = store->get_int(keys::medic_pack_count);
  airstrike = store->get_int(keys::air_strike_count);
  autoshoot = store->get_int(keys::autoshoot_count);
}

void show_values::show() {
  sl::SettingsStore* store = settings();
  // With no store a stored count reads as 0, so the text shows 0 instead of keeping an old number.
  auto value = [&](const sl::SettingKey<int>& key) { return store ? store->get_int(key) : 0; };
  int shown = 0;
  switch (kind) {
    // The chained assignment updates the matching member together with the text; the other counts
    // stay as they were last read.
    case value_type::coins: shown = coins_count = value(keys::total_coins); break;
    case value_type::stars: shown = total_str; break;
    case value_type::medic: shown = medic = value(keys::medic_pack_count); break;
    case value_type::airstrike: shown = airstrike = value(keys::air_strike_count); break;
    case value_type::autoshoot: shown = autoshoot = value(keys::autoshoot_count); break;
    // The store sells rockets too, and their pack count needs a display of its own.
    case value_type::rockets: shown = value(keys::rocket_count); break;
    // A number outside the enum, for example from scene data, leaves the text as it was.
    default: sl::log::warning("select your type"); return;
  }
  if (text) text->text = std::to_string(shown);
}

void show_values::show_all_values() {
  read_counts();
  if (!text) return;
  // Each count overwrites the one before; the auto-shot count is what stays.
  for (int v : {coins_count, medic, airstrike, autoshoot}) text->text = std::to_string(v);
}

namespace shop {
void refresh_displays(sl::World& world) {
  // A display that is enabled later reads the store in its own on_enable.
  for (show_values* d : world.find_components<show_values>()) d->show();
}
}  // namespace shop
