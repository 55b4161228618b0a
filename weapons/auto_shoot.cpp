/*
 * Defines the shared static flag, initially false, and exposes it through reflection.
 */
#include "weapons/auto_shoot.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(auto_shoot)

bool auto_shoot::is_auto_shot = false;

void auto_shoot::reflect(sl::TypeBuilder<auto_shoot>& t) { t.static_field("is_auto_shot", &auto_shoot::is_auto_shot); }
