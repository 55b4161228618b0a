#include "frontend/level_complete_analytics.h"

#include <algorithm>

#include "actors/GameManager.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/analytics.h"
#include "engine/settings/settings_store.h"
#include "frontend/analytics_account.h"
#include "frontend/names.h"

SL_REGISTER(level_complete_analytics)

void level_complete_analytics::reflect(sl::TypeBuilder<level_complete_analytics>& t) {
  t.field("server_script", &level_complete_analytics::server_script);
}

void level_complete_analytics::start() {
  server_script = find_with_tag(tags::ads_obj);
  sl::SettingsStore* store = settings();
  if (!store) return;
  const int level = std::max(GameManager::level_no, 1);
  // The win has already opened the next level, so a first clear reads one below the stored value;
  // compared with the stored value itself (as before the win) no clear would ever be reported.
  if (level < store->get_int(keys::levels_unlocked) - 1) return;
  if (sl::Analytics* a = sl::find_analytics(world()))
    a->custom_event(analytics_account(*this) + "_Level_Complete", {{"level_number", level}});
}
