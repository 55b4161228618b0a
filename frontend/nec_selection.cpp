/*
 * Swaps this panel for the one held in prev_panel, which has to be set, by message or as a
 * reflected field, before OK is pressed.
 */
#include "frontend/nec_selection.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/shop_helpers.h"

SL_REGISTER(nec_selection)

void nec_selection::reflect(sl::TypeBuilder<nec_selection>& t) {
  t.field("prev_panel", &nec_selection::prev_panel);
  t.message("set_prev_panel", &nec_selection::set_prev_panel);
  t.message("ok_pressed", &nec_selection::ok_pressed);
}

void nec_selection::ok_pressed() {
  shop::screen_change(world());
  shop::set_shown(prev_panel, true);
  object().set_active(false);
}
