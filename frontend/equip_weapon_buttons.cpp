/*
 * Chooses which of a rifle card's two buttons shows, from the saved ownership and the selected
 * rifle number. btn_equip changes the selection and then refreshes the cards, so the old and the
 * new one swap their buttons.
 */
#include "frontend/equip_weapon_buttons.h"

#include <string>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/game_data.h"
#include "frontend/guns.h"
#include "frontend/names.h"
#include "frontend/shop_helpers.h"
#include "frontend/weapon_selection.h"

SL_REGISTER(equip_weapon_buttons)

void equip_weapon_buttons::reflect(sl::TypeBuilder<equip_weapon_buttons>& t) {
  t.field("equip_btn_obj", &equip_weapon_buttons::equip_btn_obj);
  t.field("equiped_btn_obj", &equip_weapon_buttons::equiped_btn_obj);
  t.field("my_weapon_no", &equip_weapon_buttons::my_weapon_no);
  t.field("weapon_no", &equip_weapon_buttons::weapon_no);
  t.message("btn_equip", &equip_weapon_buttons::btn_equip);
  t.message("refresh", &equip_weapon_buttons::refresh);
}

namespace {
// Rifle 1 counts as owned while its key or the store is absent, any other rifle does not. Numbers
// below 1, such as the initial -1, are refused before a key is built.
bool owned(const sl::SettingsStore* store, int no) {
  if (no < 1) return false;
  const auto key = keys::weapons_unlocked(no);
  if (!store || !store->has_key(key)) return no == 1;
  return store->get_int(key) != 0;
}
}  // namespace

void equip_weapon_buttons::refresh() {
  // Without a guns component on the same object the number already in my_weapon_no is kept.
  if (guns* card = get_component<guns>()) my_weapon_no = card->this_weapon_no;
  weapon_no = game_data::Instance(world())->ist_weapon_no();
  const bool mine = owned(settings(), my_weapon_no);
  shop::set_shown(equiped_btn_obj, mine && my_weapon_no == weapon_no);
  shop::set_shown(equip_btn_obj, mine && my_weapon_no != weapon_no);
}

void equip_weapon_buttons::btn_equip() {
  shop::click(world());
  if (!owned(settings(), my_weapon_no)) return;
  // The weapon panel stores the rifle it shows, which is this card.
  if (weapon_selection* panel = object().get_component_in_parent<weapon_selection>()) {
    // Set before the message goes out, because the message carries no rifle number.
    panel->current_weapon = my_weapon_no;
    world().send_message(panel->object(), msg::set_game_data_values);
  } else {
    game_data::Instance(world())->set_ist_weapon_no(my_weapon_no);
  }
  for (equip_weapon_buttons* b : world().find_components<equip_weapon_buttons>()) b->refresh();
}
