/*
 * Resets the static golden_effect_controller::is_golden_bullet to false in start; it has no
 * reflected fields.
 */
#include "weapons/golden_bullet_setter.h"

#include "engine/core/reflect_codecs.h"
#include "weapons/golden_effect_controller.h"

SL_REGISTER(golden_bullet_setter)

void golden_bullet_setter::reflect(sl::TypeBuilder<golden_bullet_setter>&) {}

void golden_bullet_setter::start() { golden_effect_controller::is_golden_bullet = false; }
