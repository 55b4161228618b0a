/*
 * Push_Ad_Data reads the saved count for one kind of ad, reports it when analytics is present,
 * then saves the next count either way.
 */
#include "frontend/Ads_Count_Analytics.h"

#include "engine/core/reflect_codecs.h"
#include "engine/platform/analytics.h"
#include "engine/settings/settings_store.h"
#include "frontend/analytics_account.h"

SL_REGISTER(Ads_Count_Analytics)

void Ads_Count_Analytics::reflect(sl::TypeBuilder<Ads_Count_Analytics>& t) {
  t.field("server_script", &Ads_Count_Analytics::server_script);
  t.message("Push_Ad_Data", &Ads_Count_Analytics::Push_Ad_Data);
}

void Ads_Count_Analytics::Push_Ad_Data(const std::string& Ad_is) {
  // The two network kinds of the design have no network here, so only these two are counted.
  const bool home = Ad_is == "home";
  sl::SettingsStore* store = settings();
  // Other kinds, or a missing store, end here with nothing reported or counted.
  if ((!home && Ad_is != "reward") || !store) return;
  const int a = store->get_int(home ? keys::Home_ad_count : keys::Reward_ad_count);
  if (sl::Analytics* an = sl::find_analytics(world()))
    an->custom_event(analytics_account(*this) + (home ? "_For_Home" : "_For_Reward"), {{"_Ad_count", a}});
  // The event carries the count before this view: with 4 saved, it reports 4 and saves 5.
  store->set_int(home ? keys::Home_ad_count : keys::Reward_ad_count, a + 1);
}
