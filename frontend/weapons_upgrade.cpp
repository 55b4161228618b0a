/*
 * Shows one rifle's upgrade page at a time and hands the screen back to the weapon panel. Enabling
 * the panel reads the rifle number left in GameManager, falls back to the equipped rifle, and
 * passes the result to activate_weapon. back_pressed reverses this by hiding the pages and the
 * panel before the weapon panel is shown.
 */
#include "frontend/weapons_upgrade.h"

#include "actors/GameManager.h"
#include "engine/core/reflect_codecs.h"
#include "frontend/game_data.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(weapons_upgrade)

void weapons_upgrade::reflect(sl::TypeBuilder<weapons_upgrade>& t) {
  t.field("guns", &weapons_upgrade::guns);
  t.field("weapons_selection_panel", &weapons_upgrade::weapons_selection_panel);
  t.field("current_weapon", &weapons_upgrade::current_weapon);
  t.message("activate_weapon", &weapons_upgrade::activate_weapon);
  t.message("show_total_coins", &weapons_upgrade::show_total_coins);
  t.message("back_pressed", &weapons_upgrade::back_pressed);
}

void weapons_upgrade::on_enable() {
  // Opened without a rifle chosen (straight from the menu, or a number with no page): the
  // equipped rifle's page, rather than an empty panel.
  int page = GameManager::weapon_upgrade_no;
  const auto* chosen = shop::at(guns, page);
  if (!chosen || !*chosen) page = game_data::Instance(world())->ist_weapon_no();
  activate_weapon(page);
}

void weapons_upgrade::activate_weapon(int num) {
  // A number with no page hides them all: with 5 entries, 3 shows only entry 3 and 7 shows none.
  for (int i = 0; i < int(guns.size()); ++i) shop::set_shown(guns[size_t(i)], i == num);
  current_weapon = num;
}

void weapons_upgrade::show_total_coins() { shop::refresh_displays(world()); }

void weapons_upgrade::back_pressed() {
  shop::screen_change(world());
  for (size_t i = 1; i < guns.size(); ++i) shop::set_shown(guns[i], false);
  object().set_active(false);
  shop::set_shown(weapons_selection_panel, true);
  shop::click(world());
}
