/*
 * Keeps one page per list on show, the one whose index equals the given number: 2 opens the third
 * entry of items and of items_upgrade. It begins with the rifle number held by game_data and then
 * follows item_clicked.
 */
#include "frontend/store_item_open.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/game_data.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(store_item_open)

void store_item_open::reflect(sl::TypeBuilder<store_item_open>& t) {
  t.field("items", &store_item_open::items);
  t.field("items_upgrade", &store_item_open::items_upgrade);
  t.message("item_clicked", &store_item_open::item_clicked);
}

void store_item_open::start() { item_clicked(game_data::Instance(world())->ist_weapon_no()); }

void store_item_open::item_clicked(int no) {
  // Both lists are hidden before either page is shown, so an object placed in both is not switched
  // off again.
  for (auto& o : items) shop::set_shown(o, false);
  for (auto& o : items_upgrade) shop::set_shown(o, false);
  // A number past either list shows nothing of that list.
  if (const auto* page = shop::at(items, no)) shop::set_shown(*page, true);
  if (const auto* page = shop::at(items_upgrade, no)) shop::set_shown(*page, true);
}
