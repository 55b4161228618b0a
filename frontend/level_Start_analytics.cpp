/*
 * Compares the level being played with a stored counter and, on a match, reports the start and
 * moves the counter on.
 */
#include "frontend/level_Start_analytics.h"

#include "actors/GameManager.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/analytics.h"
#include "engine/settings/settings_store.h"
#include "frontend/analytics_account.h"
#include "frontend/names.h"

SL_REGISTER(level_Start_analytics)

void level_Start_analytics::reflect(sl::TypeBuilder<level_Start_analytics>& t) {
  t.field("server_script", &level_Start_analytics::server_script);
}

void level_Start_analytics::start() {
  server_script = find_with_tag(tags::ads_obj);
  if (GameManager::level_no == 0) GameManager::level_no = 1;
  const int level = GameManager::level_no;
  sl::SettingsStore* store = settings();
  if (!store) return;
  const int n = store->get_int(keys::level_start_count);
  // With the counter at 3, starting level 3 reports it and stores 4; replaying level 3 or jumping
  // to level 6 then reports nothing.
  if (n != level) return;
  if (sl::Analytics* a = sl::find_analytics(world())) a->custom_event(analytics_account(*this) + "_Level_Start", {{"level_number", n}});
  store->set_int(keys::level_start_count, n + 1);
}
