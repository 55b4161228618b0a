/*
 * On start, reports a failure of levels 1 to 5 as a custom event and advances that level's stored
 * count, which grows even when no analytics service is found.
 */
#include "frontend/Level_Fail_Analytics.h"

#include <algorithm>
#include <string>

#include "actors/GameManager.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/analytics.h"
#include "engine/settings/settings_store.h"
#include "frontend/analytics_account.h"
#include "frontend/names.h"

SL_REGISTER(Level_Fail_Analytics)

void Level_Fail_Analytics::reflect(sl::TypeBuilder<Level_Fail_Analytics>& t) {
  t.field("server_script", &Level_Fail_Analytics::server_script);
}

void Level_Fail_Analytics::start() {
  server_script = find_with_tag(tags::ads_obj);
  // Level 0 is played as level 1; counting it apart would start a key nobody reads.
  const int level = std::max(GameManager::level_no, 1);
  sl::SettingsStore* store = settings();
  if (level > 5 || !store) return;
  // The event carries the count from before this failure: with 2 stored, it reports 2 and 3 is
  // saved.
  const int a = store->get_int(keys::level_fail_count(level));
  if (sl::Analytics* an = sl::find_analytics(world()))
    an->custom_event(analytics_account(*this) + "_Level_no_" + std::to_string(level), {{"_Fail_count_is", a}});
  store->set_int(keys::level_fail_count(level), a + 1);
}
