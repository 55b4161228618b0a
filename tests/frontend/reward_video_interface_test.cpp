/*
 * Checks that a coin gift is paid only for a video watched to its end, and once per request. The
 * tests press the button, step the world while the ad plays and compare total_coins with the 10
 * coins stored at the start. The last test looks at the button alone, which hides itself when no
 * video is ready.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/house_ads.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/reward_video_interface.h"
#include "support/test_world.h"

namespace {

// A gift button (not the doubling one) with its panel and coin text, over the real house ads.
struct Gift {
  sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  reward_video_interface* b = nullptr;
  sl::SceneObject* panel = nullptr;

  Gift() {
    store->set_int("total_coins", 10);
    w->set_settings(store.get());
    panel = &w->create_object("GiftPanel");
    panel->set_active(false);
    auto* label = w->create_object("Coins").add_component<sl::Text>();
    b = w->create_object("GiftButton").add_component<reward_video_interface>();
    b->is_any_panel_to_enable = true;
    b->panel_to_enable_for_reward = panel;
    b->coins_text = label;
    // The panel, label and flags are assigned before this first step, so the component is fully
    // set up when its frames begin.
    w.step();
  }
  sl::HouseAds& ads() { return *w->service<sl::HouseAds>(); }
  // With false the ad is closed after 30 steps, well before its end, which counts as skipping it.
  void watch(bool to_the_end) {
    b->double_coins_pressed();
    w.step(to_the_end ? 60 * 6 : 30);
    ads().close();
  }
};

TEST(RewardVideoInterface, AWatchedVideoPaysTheGiftOnce) {
  struct Row {
    bool random;
    int fixed, start, end;
    int low, high;  // the gift's range, both ends included
  };
  // A random gift includes the start and excludes the end: 5 to 8 pays 5, 6 or 7. An empty range
  // (9 to 9) and a reversed one (9 to 3) both pay the start, 9.
  for (Row r : {Row{false, 25, 0, 0, 25, 25}, Row{true, 0, 5, 8, 5, 7}, Row{true, 0, 9, 9, 9, 9}, Row{true, 0, 9, 3, 9, 9}}) {
    Gift g;
    g.b->random_coins_or_not = r.random;
    g.b->how_much_coins_to_give = r.fixed;
    g.b->random_range_start = r.start;
    g.b->random_range_end = r.end;
    g.watch(true);
    const int gift = g.store->get_int("total_coins") - 10;
    EXPECT_GE(gift, r.low) << r.start << ".." << r.end;
    EXPECT_LE(gift, r.high) << r.start << ".." << r.end;
    EXPECT_TRUE(g.panel->active_self());
    EXPECT_EQ(g.b->coins_text->text, std::to_string(gift));
    g.b->CompleteMethod(true, "house");  // nobody asked: nothing more
    EXPECT_EQ(g.store->get_int("total_coins") - 10, gift);
  }
}

TEST(RewardVideoInterface, ASkippedVideoOrASecondPressPaysNothingExtra) {
  Gift g;
  g.b->how_much_coins_to_give = 30;
  g.watch(false);
  EXPECT_EQ(g.store->get_int("total_coins"), 10);
  EXPECT_FALSE(g.panel->active_self());
  EXPECT_FALSE(g.b->is_waiting());
  // The skipped video must leave the button usable. Of these two presses only the first starts a
  // video, so the total is 10 + 30 = 40 and the ads count two showings, the skipped one included.
  g.b->double_coins_pressed();
  g.b->double_coins_pressed();  // while the first plays
  g.w.step(60 * 6);
  EXPECT_EQ(g.store->get_int("total_coins"), 40);
  EXPECT_EQ(g.ads().dump()["rewarded_shown"], 2);
}

TEST(RewardVideoInterface, TheButtonShowsOnlyWhenAVideoIsReady) {
  sl::test::TestWorld w;  // the fixtures hold no house-ad panel: no video is ever ready
  auto* b = w->create_object("Button").add_component<reward_video_interface>();
  w.step();
  EXPECT_FALSE(b->object().active_self());
  sl::test::TestWorld real{SCOPELINE_DEFAULT_CONTENT_DIR};
  auto* ok = real->create_object("Button").add_component<reward_video_interface>();
  real.step();
  EXPECT_TRUE(ok->object().active_self());
}

}  // namespace
