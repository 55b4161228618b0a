/*
 * Menu helpers that hold no state of their own: two broadcast messages into the running scene, and
 * two carry a slider's value to and from the settings store in opposite directions, scaled by the
 * same factor.
 */
#include "frontend/menu_common.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/selectables.h"
#include "frontend/names.h"
#include "frontend/show_values.h"

void menu_click(sl::World& world, sl::Message<> message) {
  if (sl::Camera* cam = sl::Camera::main(world)) world.send_message(cam->object(), message);
}

void refresh_value_displays(sl::World& world) {
  for (sl::Component* c : world.find_components(show_values::static_type())) world.call(*c, msg::show);
}

float show_slider_setting(sl::SettingsStore* store, const sl::SettingKey<float>& key, float shown, sl::Slider* slider) {
  float v = 0.5f;
  // The scale applies to stored values alone: with `shown` 2, a stored 0.4 puts the slider at 0.8.
  if (store && store->has_key(key)) v = store->get_float(key, 0.5f) * shown;
  else if (store) store->set_float(key, 0.5f);
  // Without notifying: the slider's own change event would save the shown value again.
  if (slider) slider->set_value_without_notify(v);
  return v;
}

void save_slider_setting(sl::SettingsStore* store, const sl::SettingKey<float>& key, const sl::Slider& slider, float shown, float lo,
                         float hi) {
  // `shown` must not be zero.
  if (store) store->set_float(key, std::clamp(slider.value() / shown, lo, hi));
}
