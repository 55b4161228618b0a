/*
 * Registers the component and exposes its two flags and the step-out object as named fields; no
 * behaviour lives here.
 */
#include "actors/target_properties.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER(target_properties)

void target_properties::reflect(sl::TypeBuilder<target_properties>& t) {
  t.field("is_blocker", &target_properties::is_blocker);
  t.field("is_pillar", &target_properties::is_pillar);
  t.field("pillar_new_destination", &target_properties::pillar_new_destination);
}
