/*
 * Checks that an object ends up active only when the stored number of open levels is greater than
 * its own number, set before the object is activated.
 */
#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "frontend/level_complete_check.h"
#include "support/test_world.h"

namespace {

TEST(LevelCompleteCheck, ShowsItsObjectOnlyOnceMoreLevelsThanItsNumberAreOpen) {
  struct Row {
    int after, unlocked;
    bool shown;
  };
  // With number 5, five open levels are not enough and six are. An unlocked of 0 is not written,
  // so the last row covers an absent key.
  for (Row r : {Row{5, 1, false}, Row{5, 5, false}, Row{5, 6, true}, Row{0, 1, true}, Row{3, 0, false}}) {
    sl::test::TestWorld w;
    auto store = sl::SettingsStore::open_in_memory();
    if (r.unlocked) store->set_int("levels_unlocked", r.unlocked);
    w->set_settings(store.get());
    sl::SceneObject& o = w->create_object("More");
    o.set_active(false);
    o.add_component<level_complete_check>()->after_which_level_enable_it = r.after;
    o.set_active(true);
    w.step();
    EXPECT_EQ(o.active_self(), r.shown) << r.after << " / " << r.unlocked;
  }
}

}  // namespace
