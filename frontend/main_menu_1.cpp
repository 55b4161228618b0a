#include "frontend/main_menu_1.h"

#include "engine/settings/settings_store.h"

SL_REGISTER(main_menu_1)

void main_menu_1::reflect(sl::TypeBuilder<main_menu_1>& t) { t.message("set_player_prefs", &main_menu_1::set_player_prefs); }

void main_menu_1::set_player_prefs() {
  if (sl::SettingsStore* store = settings()) write_defaults(*store);
  // Later: refresh every show_values display in the scene.
}

void main_menu_1::write_defaults(sl::SettingsStore& s) {
  auto int_if_absent = [&](const char* key, int v) {
    if (!s.has_key(key)) s.set_int(key, v);
  };
  auto float_if_absent = [&](const char* key, float v) {
    if (!s.has_key(key)) s.set_float(key, v);
  };
  if (!s.has_key("which_country")) s.set_string("which_country", "");
  int_if_absent("consent_taken_or_not", 1);
  float_if_absent("fake_loading_time_factor", 6.0f);
  int_if_absent("total_coins", 10);
  float_if_absent("sen_value", 0.5f);
  int_if_absent("air_strike_count", 2);
  int_if_absent("medic_pack_count", 2);
  int_if_absent("armour_selected", -1);
  int_if_absent("armour_equipped", 0);
  int_if_absent("rate_us_pressed", 0);
  float_if_absent("music_value", 1.0f);
  float_if_absent("sound_value", 1.0f);
}
