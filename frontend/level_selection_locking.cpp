/*
 * Each time the page is enabled, it reads the stored level count and the mission chosen in
 * main_menu_1, then shows either the open or the locked object of each slot.
 */
#include "frontend/level_selection_locking.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/main_menu_1.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"

SL_REGISTER(level_selection_locking)

void level_selection_locking::reflect(sl::TypeBuilder<level_selection_locking>& t) {
  t.field("unlocked_levels", &level_selection_locking::unlocked_levels);
  t.field("locked_levels", &level_selection_locking::locked_levels);
  t.field("title", &level_selection_locking::title);
  t.field("levels_unlocked", &level_selection_locking::levels_unlocked);
  t.field("mission_selected", &level_selection_locking::mission_selected);
}

// Levels open in order across missions, so u / 20 is the mission that is partly open: with u = 25,
// mission 0 has 20 open, mission 1 has 5 and mission 2 none.
int level_selection_locking::open_count(int u, int mission, int made) {
  const int b = u / k_levels_in_mission;
  int a = mission == b ? u % k_levels_in_mission : mission > b ? 0 : k_levels_in_mission;
  // Only levels that exist can be open.
  const int made_here = std::clamp(made - mission * k_levels_in_mission, 0, k_levels_in_mission);
  // With 5 levels made, mission 0 gives at most 5, and mission 1 clamps -15 to 0.
  return std::min(a, made_here);
}

void level_selection_locking::on_enable() {
  levels_unlocked = settings() ? settings()->get_int(keys::levels_unlocked, 1) : 1;
  if (levels_unlocked < 1) levels_unlocked = 1;
  mission_selected = main_menu_1::mission_no;
  const int a = open_count(levels_unlocked, mission_selected, main_menu_1::levels_made);
  // Slots count from 1; short lists and unset entries are passed over.
  for (int i = 1; i <= k_levels_in_mission; ++i) {
    if (size_t(i) < unlocked_levels.size() && unlocked_levels[size_t(i)]) unlocked_levels[size_t(i)]->set_active(i <= a);
    if (size_t(i) < locked_levels.size() && locked_levels[size_t(i)]) locked_levels[size_t(i)]->set_active(i > a);
  }
  if (title) title->text = "MISSION " + std::to_string(mission_selected + 1);
  menu_click(world());
}
