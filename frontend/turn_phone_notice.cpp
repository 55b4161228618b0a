/*
 * Compares screen height with width every frame and makes the panel's active state match. A square
 * screen counts as landscape.
 */
#include "frontend/turn_phone_notice.h"

#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

SL_REGISTER(turn_phone_notice)

void turn_phone_notice::reflect(sl::TypeBuilder<turn_phone_notice>& t) { t.field("panel", &turn_phone_notice::panel); }

void turn_phone_notice::start() { update(); }

void turn_phone_notice::update() {
  if (!panel) return;
  const bool portrait = is_portrait(world().screen_width(), world().screen_height());
  // The panel is switched only when the orientation has changed, which avoids activating it again
  // each frame.
  if (panel->active_self() != portrait) panel->set_active(portrait);
}
