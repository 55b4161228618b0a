#pragma once
// Opening a scene directly from the command line skips the preloading scene and the menus: this
// writes their defaults and fills the weapon record as weapon selection would.
#include "engine/core/world.h"

// Run before loading the scene. Does nothing without a settings store.
void prepare_direct_open(sl::World& world);
