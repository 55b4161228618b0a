/*
 * Reads and writes the selected rifle number straight in the settings store, but holds the three
 * upgrade levels as copies. Choosing another rifle leaves those copies alone until
 * take_rifle_levels is called.
 */
#include "frontend/game_data.h"

#include <string>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"

SL_REGISTER(game_data)

void game_data::reflect(sl::TypeBuilder<game_data>& t) {
  t.field("ist_clip_size", &game_data::ist_clip_size);
  t.field("ist_damage", &game_data::ist_damage);
  t.field("zoom", &game_data::zoom);
}

int game_data::ist_weapon_no() const {
  sl::SettingsStore* store = settings();
  if (!store) return 1;
  if (!store->has_key(keys::weapon_sel_1)) store->set_int(keys::weapon_sel_1, 1);
  return store->get_int(keys::weapon_sel_1, 1);
}

// Without a store the value is dropped and ist_weapon_no goes on answering 1.
void game_data::set_ist_weapon_no(int value) {
  if (sl::SettingsStore* store = settings()) store->set_int(keys::weapon_sel_1, value);
}

void game_data::take_rifle_levels(int rifle) {
  sl::SettingsStore* store = settings();
  // Without a store the levels keep their present values.
  if (!store) return;
  ist_clip_size = store->get_int(keys::weapon_clipsize(rifle), 1);
  ist_damage = store->get_int(keys::weapon_damage(rifle), 1);
  zoom = store->get_int(keys::weapon_zoom(rifle), 1);
}
