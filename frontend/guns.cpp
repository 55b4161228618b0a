/*
 * Seeds a rifle's ownership key in awake and shows or hides the lock overlay from it at each
 * enabling.
 */
#include "frontend/guns.h"

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(guns)

void guns::reflect(sl::TypeBuilder<guns>& t) {
  t.field("this_weapon_no", &guns::this_weapon_no);
  t.field("locked_obj", &guns::locked_obj);
  t.field("weapon_string", &guns::weapon_string);
}

void guns::awake() {
  weapon_string = std::to_string(this_weapon_no);
  sl::SettingsStore* store = settings();
  // Written only when the key is absent, so a purchase is kept; rifle 1 starts owned, the others
  // locked.
  if (store && !store->has_key(keys::weapons_unlocked(this_weapon_no)))
    store->set_int(keys::weapons_unlocked(this_weapon_no), this_weapon_no == 1 ? 1 : 0);
}

void guns::on_enable() {
  sl::SettingsStore* store = settings();
  // Without a store even rifle 1 shows as locked.
  const int owned = store ? store->get_int(keys::weapons_unlocked(this_weapon_no)) : 0;
  shop::set_shown(locked_obj, owned == 0);
}
