#include "frontend/sensitivity_value.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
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

void sensitivity_value::set_value() {
  sl::SettingsStore* s = settings();
  float v = 0.5f;
  if (s && s->has_key(keys::sen_value)) v = s->get_float(keys::sen_value, 0.5f) * 0.5f;
  else if (s) s->set_float(keys::sen_value, 0.5f);
  // Without notifying: the slider's own change event would save the shown value again.
  if (sen_slider) sen_slider->set_value_without_notify(v);
  Ambush::AMBGameController::sensitivity = v;
}

void sensitivity_value::on_slider_change() {
  if (!sen_slider) return;
  if (sl::SettingsStore* s = settings()) s->set_float(keys::sen_value, std::clamp(sen_slider->value() * 2.0f, 0.1f, 2.0f));
  set_value();
}
