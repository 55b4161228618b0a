/*
 * Checks that store_item_open shows the entries at one rifle's index in two parallel lists and
 * hides the others. The page opens on the selected rifle, then follows item_clicked.
 */
#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "frontend/game_data.h"
#include "frontend/store_item_open.h"
#include "support/test_world.h"

namespace {

TEST(StoreItemOpen, ShowsTheEntriesOfOneRifleNumber) {
  sl::test::TestWorld w;
  auto store = sl::SettingsStore::open_in_memory();
  store->set_int("weapon_sel_1", 2);
  w->set_settings(store.get());
  Singleton<game_data>::set_Instance(nullptr);
  sl::SceneObject& o = w->create_object("Pages");
  auto* pages = o.add_component<store_item_open>();
  pages->items.clear();
  pages->items_upgrade.clear();
  for (int i = 0; i < 3; ++i) pages->items.push_back(&w->create_object("Item" + std::to_string(i), &o));
  pages->items_upgrade = {{}, {}, &w->create_object("Up2", &o)};  // only rifle 2 has an upgrade entry
  w.step();
  // Writes visibility as digits, items before the slash and upgrades after it: "001/001" means
  // only index 2 is shown in both lists. Empty upgrade slots count as hidden.
  auto shown = [&] {
    std::string s;
    for (auto& e : pages->items) s += e->active_self() ? '1' : '0';
    s += '/';
    for (auto& e : pages->items_upgrade) s += e && e->active_self() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "001/001");
  pages->item_clicked(1);
  EXPECT_EQ(shown(), "010/000");
  pages->item_clicked(7);  // past both lists
  EXPECT_EQ(shown(), "000/000");
  Singleton<game_data>::set_Instance(nullptr);
}

}  // namespace
