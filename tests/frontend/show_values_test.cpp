/*
 * Checks that show_values writes the saved count of its item type into its label. A new world and
 * store are made for each type, with a different number under each key, so a mixed-up key shows at
 * once.
 */
#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/show_values.h"
#include "support/test_world.h"

namespace {

TEST(ShowValues, EachTypeShowsItsCount) {
  struct Row {
    int type;
    const char* shown;
  };
  // Type 42 matches no item, and the label must then keep the text it had.
  for (Row r : {Row{0, "120"}, Row{1, "0"}, Row{2, "3"}, Row{3, "2"}, Row{4, "7"}, Row{5, "4"}, Row{42, "keep"}}) {
    sl::test::TestWorld w;
    auto store = sl::SettingsStore::open_in_memory();
    store->set_int("total_coins", 120);
    store->set_int("medic_pack_count", 3);
    store->set_int("air_strike_count", 2);
    store->set_int("autoshoot_count", 7);
    store->set_int("rocket_count", 4);
    w->set_settings(store.get());
    sl::SceneObject& o = w->create_object("Count");
    // Held inactive until kind and text are assigned, so the component first runs with both in
    // place.
    o.set_active(false);
    auto* text = o.add_component<sl::Text>();
    text->text = "keep";
    auto* d = o.add_component<show_values>();
    d->kind = value_type(r.type);
    d->text = text;
    o.set_active(true);
    w.step();
    EXPECT_EQ(text->text, r.shown) << r.type;
    if (r.type == 0) {
      store->set_int("total_coins", 5);
      // A changed count reaches the label when show() reads the store again.
      d->show();
      EXPECT_EQ(text->text, "5");
      d->show_all_values();
      EXPECT_EQ(text->text, "7") << "the auto-shot count is written last";
    }
  }
}

}  // namespace
