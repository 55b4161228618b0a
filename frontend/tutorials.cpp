/*
 * Defines the two shared flags, both false at program start, and exposes them to reflection as
 * static fields.
 */
#include "frontend/tutorials.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(tutorials)

bool tutorials::is_tut_running = false;
bool tutorials::IsShootTut = false;

void tutorials::reflect(sl::TypeBuilder<tutorials>& t) {
  t.static_field("is_tut_running", &tutorials::is_tut_running);
  t.static_field("IsShootTut", &tutorials::IsShootTut);
}
