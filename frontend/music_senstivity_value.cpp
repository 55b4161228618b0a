/*
 * Keeps a music volume slider, the stored setting and GameManager1's shared volume in agreement.
 * Showing the component and moving the slider both end in set_value, which reads the store and
 * passes the result on to the other two.
 */
#include "frontend/music_senstivity_value.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/GameManager1.h"
#include "frontend/names.h"

SL_REGISTER(music_senstivity_value)

void music_senstivity_value::reflect(sl::TypeBuilder<music_senstivity_value>& t) {
  t.field("sen_slider", &music_senstivity_value::sen_slider);
  t.message("set_value", &music_senstivity_value::set_value);
  t.message("on_slider_change", &music_senstivity_value::on_slider_change);
}

void music_senstivity_value::on_enable() { set_value(); }
void music_senstivity_value::start() { set_value(); }

void music_senstivity_value::set_value() {
  sl::SettingsStore* s = settings();
  float v = 0.5f;
  if (s && s->has_key(keys::music_value)) v = s->get_float(keys::music_value, 0.5f);
  else if (s) s->set_float(keys::music_value, 0.5f);
  // Without notifying: the slider's own change event would save the shown value again.
  if (sen_slider) sen_slider->set_value_without_notify(v);
  // Set even when no slider is assigned; without a store it becomes 0.5.
  GameManager1::music_volume = v;
}

void music_senstivity_value::on_slider_change() {
  if (!sen_slider) return;
  if (sl::SettingsStore* s = settings()) s->set_float(keys::music_value, std::clamp(sen_slider->value(), 0.0f, 1.0f));
  // Reads back the clamped value, so a slider at 1.2 is saved as 1 and returns to 1.
  set_value();
}
