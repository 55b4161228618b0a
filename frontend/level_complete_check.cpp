/*
 * Switches its own object off while too few levels are open; nothing here switches it back on.
 */
#include "frontend/level_complete_check.h"

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/names.h"

SL_REGISTER(level_complete_check)

void level_complete_check::reflect(sl::TypeBuilder<level_complete_check>& t) {
  t.field("after_which_level_enable_it", &level_complete_check::after_which_level_enable_it);
}

void level_complete_check::check() {
  const int unlocked = settings() ? settings()->get_int(keys::levels_unlocked) : 0;
  // With the default 5, five open levels still hide the object and six leave it shown.
  if (after_which_level_enable_it >= unlocked) object().set_active(false);
}
