/*
 * Copies the saved effects volume into GameManager1's static on enable and on start. A slider move
 * is written to the store and then read back through set_value, so slider, store and static agree.
 */
#include "frontend/sound_senstivity_value.h"

#include "engine/core/reflect_codecs.h"
#include "frontend/GameManager1.h"
#include "frontend/menu_common.h"
#include "frontend/names.h"

SL_REGISTER(sound_senstivity_value)

void sound_senstivity_value::reflect(sl::TypeBuilder<sound_senstivity_value>& t) {
  t.field("sen_slider", &sound_senstivity_value::sen_slider);
  t.message("set_value", &sound_senstivity_value::set_value);
  t.message("on_slider_change", &sound_senstivity_value::on_slider_change);
}

void sound_senstivity_value::on_enable() { set_value(); }
void sound_senstivity_value::start() { set_value(); }

void sound_senstivity_value::set_value() { GameManager1::sound_volume = show_slider_setting(settings(), keys::sound_value, 1.0f, sen_slider.get()); }

void sound_senstivity_value::on_slider_change() {
  if (!sen_slider) return;
  // Saved before set_value reads the store; in the other order the static would get the previous
  // volume.
  save_slider_setting(settings(), keys::sound_value, *sen_slider, 1.0f, 0.0f, 1.0f);
  set_value();
}
