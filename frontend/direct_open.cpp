#include "frontend/direct_open.h"

#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/game_data.h"
#include "frontend/names.h"
#include "frontend/preloadingscene.h"

void prepare_direct_open(sl::World& world) {
  sl::SettingsStore* store = world.settings();
  if (!store) return;
  // The preloading scene's defaults, with its release-build values.
  preloadingscene::write_defaults(*store, 10, false);
  // What the main menu does at start: the volumes follow the saved values, level 1 is open.
  GameManager1::sound_volume = store->get_float(keys::sound_value, 0.5f);
  GameManager1::music_volume = store->get_float(keys::music_value, 0.5f);
  if (!store->has_key(keys::levels_unlocked)) store->set_int(keys::levels_unlocked, 1);
  // What weapon selection does: the selected rifle's upgrade levels go into the weapon record.
  game_data* record = game_data::Instance(world);
  const int rifle = record->ist_weapon_no();
  record->ist_clip_size = store->get_int(keys::weapon_clipsize(rifle), 1);
  record->ist_damage = store->get_int(keys::weapon_damage(rifle), 1);
  record->zoom = store->get_int(keys::weapon_zoom(rifle), 1);
}
