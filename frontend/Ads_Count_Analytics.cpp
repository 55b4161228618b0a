#include "frontend/Ads_Count_Analytics.h"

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
  const char* key = nullptr;
  const char* suffix = nullptr;
  if (Ad_is == "home") key = "Home_ad_count", suffix = "_For_Home";
  else if (Ad_is == "reward") key = "Reward_ad_count", suffix = "_For_Reward";
  sl::SettingsStore* store = settings();
  if (!key || !store) return;
  const int a = store->get_int(key);
  if (sl::Analytics* an = sl::find_analytics(world())) an->custom_event(analytics_account(*this) + suffix, {{"_Ad_count", a}});
  store->set_int(key, a + 1);
}
