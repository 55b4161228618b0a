/*
 * Raises a material's alpha over several frames once "fade_out" has armed it. The message captures
 * the starting tint, update does the work, and is_fade_out is the switch between them.
 */
#include "weapons/fade_in_out.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER(fade_in_out)

namespace {
constexpr const char* k_tint = "_TintColor";
constexpr float k_rate = 0.7f;   // alpha per scaled second
constexpr float k_stop_at = 0.5f;
}  // namespace

void fade_in_out::reflect(sl::TypeBuilder<fade_in_out>& t) {
  t.field("render_to_fade", &fade_in_out::render_to_fade);
  t.field("is_fade_out", &fade_in_out::is_fade_out);
  t.field("start_color", &fade_in_out::start_color);
  t.field("end_color", &fade_in_out::end_color);
  t.message("fade_out", &fade_in_out::fade_out);
}

void fade_in_out::fade_out() {
  if (!render_to_fade) return;
  sl::Material& m = render_to_fade->material();
  // The main colour stands in when the material has no tint.
  start_color = m.get_color(k_tint, m.color());
  end_color = start_color;
  end_color.a = 0;
  is_fade_out = true;
}

void fade_in_out::update() {
  if (!is_fade_out) return;
  if (!render_to_fade) {
    is_fade_out = false;
    return;
  }
  // Heads for 1 but is stopped at 0.5, so a fade lasts about 0.5 / 0.7 = 0.71 scaled seconds.
  end_color.a = sl::move_towards(end_color.a, 1.0f, k_rate * time().delta_time);
  sl::Material& m = render_to_fade->material();
  m.set_color(k_tint, end_color);
  m.set_color(end_color);
  if (end_color.a >= k_stop_at) is_fade_out = false;
}
