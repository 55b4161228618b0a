/*
 * Checks that the component shows one blip per saved clip level and offers the next level's price,
 * or hides the button when there is none.
 */
#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/clip_size_controller.h"
#include "support/test_world.h"

namespace {

TEST(ClipSizeController, MarksTheLevelAndOffersTheNextPricedLevel) {
  struct Row {
    int stored;  // 0: absent
    std::vector<int> prices;
    int marks;
    const char* price;
  };
  // Prices are indexed by level: level 2 offers prices[3], 90, while level 3 would need prices[4],
  // which does not exist.
  for (const Row& r : {Row{0, {0, 0, 40, 90}, 1, "40"}, Row{2, {0, 0, 40, 90}, 2, "90"}, Row{3, {0, 0, 40, 90}, 3, ""},
                       Row{2, {0, 0, 40}, 2, ""}}) {
    sl::test::TestWorld w;
    auto store = sl::SettingsStore::open_in_memory();
    if (r.stored) store->set_int("weapon_2_clipsize", r.stored);
    w->set_settings(store.get());
    sl::SceneObject& o = w->create_object("Clip");
    // Kept inactive until the fields are filled, since activation reads them.
    o.set_active(false);
    auto* c = o.add_component<clip_size_controller>();
    c->weapon_number = 2;
    c->upgrade_prices = r.prices;
    // An empty slot 0 makes blips[i] the mark for level i.
    c->blips.push_back({});
    for (int i = 1; i <= 3; ++i) c->blips.push_back(&w->create_object("Blip" + std::to_string(i), &o));
    sl::SceneObject& btn = w->create_object("Button", &o);
    c->upgrade_btn = &btn;
    c->upgrade_price_text = btn.add_component<sl::Text>();
    o.set_active(true);
    // An absent level is saved as 1.
    EXPECT_EQ(store->get_int("weapon_2_clipsize"), r.stored ? r.stored : 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(c->blips[size_t(i)]->active_self(), i <= r.marks) << r.stored << " / " << i;
    EXPECT_EQ(btn.active_self(), std::string(r.price) != "");
    EXPECT_EQ(c->upgrade_price_text->text, r.price);
  }
}

}  // namespace
