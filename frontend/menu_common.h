#pragma once
// Small calls every menu panel makes: the button click sound and the refresh of the coin and item
// displays (show_values, which lives with the store panels and is reached by its registered name).
#include "frontend/names.h"

namespace sl {
class World;
}

// Click to the main camera's click player; nothing without a main camera.
void menu_click(sl::World& world, sl::Message<> message = msg::Click);
// Every show_values display of the running scene runs show().
void refresh_value_displays(sl::World& world);
