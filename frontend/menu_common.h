#pragma once
// Small calls every menu panel makes: the button click sound and the refresh of the coin and item
// displays (show_values, which lives with the store panels and is reached by its registered name).
#include "frontend/names.h"

namespace sl {
class World;
class SettingsStore;
class Slider;
}

// Click to the main camera's click player; nothing without a main camera.
void menu_click(sl::World& world, sl::Message<> message = msg::Click);
// Every show_values display of the running scene runs show().
void refresh_value_displays(sl::World& world);

// The settings sliders: a stored value is shown times `shown` (an absent one shows 0.5 and is
// written as 0.5); the slider's position is saved divided by `shown`, clamped to [lo, hi].
float show_slider_setting(sl::SettingsStore* store, const sl::SettingKey<float>& key, float shown, sl::Slider* slider);
void save_slider_setting(sl::SettingsStore* store, const sl::SettingKey<float>& key, const sl::Slider& slider, float shown, float lo,
                         float hi);
