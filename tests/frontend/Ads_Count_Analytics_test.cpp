/*
 * Checks that pushing "home" or "reward" sends the count stored before the push and then stores
 * one more.
 */
#include "analytics_fixture.h"
#include <nlohmann/json.hpp>
#include "frontend/Ads_Count_Analytics.h"

namespace {

TEST(AdsCountAnalytics, CountsHomeAndRewardViewsAndIgnoresOtherKinds) {
  analytics_test::Events e(1);
  e.store->set_int("Home_ad_count", 1);
  auto* c = e.place<Ads_Count_Analytics>();
  c->Push_Ad_Data("home");
  c->Push_Ad_Data("home");
  c->Push_Ad_Data("reward");
  c->Push_Ad_Data("banner");
  // Home starts at 1, so it sends 1 and 2 and leaves 3; reward has no stored count, so it sends 0
  // and leaves 1. "banner" adds no fourth event.
  ASSERT_EQ(e.sent().size(), 3u);
  EXPECT_EQ(e.sent()[1]["event"], "scopeline_For_Home");
  EXPECT_EQ(e.sent()[1]["params"]["_Ad_count"], 2);
  EXPECT_EQ(e.sent()[2]["event"], "scopeline_For_Reward");
  EXPECT_EQ(e.sent()[2]["params"]["_Ad_count"], 0);
  EXPECT_EQ(e.store->get_int("Home_ad_count"), 3);
  EXPECT_EQ(e.store->get_int("Reward_ad_count"), 1);
}

// Without consent the counters still count (they are the game's own), but nothing is recorded.
TEST(AdsCountAnalytics, WithoutConsentNothingIsRecorded) {
  analytics_test::Events e(1);
  // Replaces the consent that the fixture gave.
  e.store->set_int("AnalyticsConsent", 2);
  auto* c = e.place<Ads_Count_Analytics>();
  c->Push_Ad_Data("home");
  EXPECT_TRUE(e.sent().empty());
  EXPECT_EQ(e.store->get_int("Home_ad_count"), 1);
}

}  // namespace
