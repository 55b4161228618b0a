/*
 * show() restarts a timer that update() advances to its end, and both pass it through apply(),
 * which turns it into the Image's visibility and alpha.
 */
#include "mission/hit_marker.h"

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "engine/ui/graphics.h"

SL_REGISTER_AS(Ambush::hit_marker, hit_marker)

namespace Ambush {

void hit_marker::reflect(sl::TypeBuilder<hit_marker>& t) {
  t.field("show_time", &hit_marker::show_time);
  t.field("shown_for", &hit_marker::shown_for);
}

void hit_marker::start() { apply(); }

void hit_marker::show() {
  shown_for = 0;
  apply();
}

void hit_marker::update() {
  if (shown_for < 0) return;
  shown_for += time().unscaled_delta_time;
  // The negated test also ends the show when the comparison involves a NaN.
  if (!(shown_for < show_time)) shown_for = -1;
  apply();
}

void hit_marker::apply() {
  auto* image = object().get_component<sl::Image>();
  if (!image) return;
  image->set_enabled(shown_for >= 0);
  // Full strength for the first half, then fading.
  if (shown_for >= 0 && show_time > 0) {
    sl::Color c = image->color;
    // With show_time 0.3, alpha is 1 at 0.15 s and 0.5 at 0.225 s.
    c.a = std::clamp(2.0f * (1.0f - shown_for / show_time), 0.0f, 1.0f);
    image->color = c;
  }
}

}  // namespace Ambush
