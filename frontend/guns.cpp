#include "frontend/guns.h"

#include "engine/settings/settings_store.h"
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
  const std::string key = "weapons_unlocked_" + weapon_string;
  if (store && !store->has_key(key)) store->set_int(key, this_weapon_no == 1 ? 1 : 0);
}

void guns::on_enable() {
  sl::SettingsStore* store = settings();
  const int owned = store ? store->get_int("weapons_unlocked_" + std::to_string(this_weapon_no)) : 0;
  shop::set_shown(locked_obj, owned == 0);
}
