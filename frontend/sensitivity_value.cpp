/*
 * Copies the saved aim sensitivity into AMBGameController's static when the panel is enabled or
 * started. A slider move goes to the settings store first and is read back from there, so the
 * slider and the mission follow one saved value.
 */
#include "frontend/sensitivity_value.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"
#include "mission/AMBGameController.h"

SL_REGISTER(sensitivity_value)

void sensitivity_value::reflect(sl::TypeBuilder<sensitivity_value>& t) {
  t.field("sen_slider", &sensitivity_value::sen_slider);
  t.message("set_value", &sensitivity_value::set_value);
  t.message("on_slider_change", &sensitivity_value::on_slider_change);
}

void sensitivity_value::on_enable() { set_value(); }
void sensitivity_value::start() { set_value(); }

void sensitivity_value::set_value() { Ambush::AMBGameController::sensitivity = show_slider_setting(settings(), keys::sen_value, 0.5f, sen_slider.get()); }

void sensitivity_value::on_slider_change() {
  if (!sen_slider) return;
  // The save must come before set_value, which takes its number from the store and not from the
  // slider.
  save_slider_setting(settings(), keys::sen_value, *sen_slider, 0.5f, 0.1f, 2.0f);
  set_value();
}
