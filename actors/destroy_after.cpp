#include "actors/destroy_after.h"
#include "engine/core/reflect_codecs.h"

#include <algorithm>
#include <cmath>

SL_REGISTER(destroy_after)

void destroy_after::reflect(sl::TypeBuilder<destroy_after>& t) { t.field("destroy_time", &destroy_after::destroy_time); }

void destroy_after::start() {
  // A bad delay still removes the object rather than keeping it for ever.
  const float delay = std::isfinite(destroy_time) ? std::max(destroy_time, 0.0f) : 0.0f;
  destroy(object(), delay);
}
