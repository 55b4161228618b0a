/*
 * Animates the object's uniform scale and keeps the next_obj objects hidden until the pop is over.
 * A restart hides them and rewinds incrementStep to 0; update then advances it, eases it through
 * the curve and writes the scale. Once the step has reached 1, the following update shows the
 * objects, a single time per restart.
 */
#include "frontend/popup_scaling.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect_codecs.h"
#include "engine/core/transform.h"

SL_REGISTER(popup_scaling)

void popup_scaling::reflect(sl::TypeBuilder<popup_scaling>& t) {
  t.field("speed", &popup_scaling::speed);
  t.field("QuickSlideOnEnable", &popup_scaling::QuickSlideOnEnable);
  t.field("first_time", &popup_scaling::first_time);
  t.field("next_obj", &popup_scaling::next_obj);
  t.field("once", &popup_scaling::once);
  t.field("initial_scale_factor", &popup_scaling::initial_scale_factor);
  t.field("final_scale_factor", &popup_scaling::final_scale_factor);
  t.field("incrementStep", &popup_scaling::incrementStep);
}

// Example: t = 0.5 gives u = -0.5 and 1 - 0.3 + 0.35 = 1.05, so a pop from 0.6 to 1 already stands
// at 1.02 halfway.
float popup_scaling::curve(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Back-out ease: reaches 1 at t = 1 after a small overshoot.
  const float c = 1.4f, u = t - 1;
  return 1 + (c + 1) * u * u * u + c * u * u;
}

void popup_scaling::start() {
  first_time = false;
  restart();
}

// Before start has run, enabling does nothing, so the first pop is begun by start alone and not
// twice.
void popup_scaling::on_enable() {
  if (!first_time) restart();
}

void popup_scaling::restart() {
  once = false;
  for (auto& o : next_obj)
    if (o) o->set_active(false);
  if (QuickSlideOnEnable) {
    const float s = initial_scale_factor;
    object().transform().set_local_scale({s, s, s});
    incrementStep = 0;
  }
}

void popup_scaling::update() {
  if (incrementStep >= 1) {
    if (!once) {
      once = true;
      for (auto& o : next_obj)
        if (o) o->set_active(true);
    }
    return;
  }
  // With time frozen the frame time is 0: step by frames instead.
  if (time().time_scale <= 0.1f) incrementStep += 0.03f;
  else incrementStep += speed * time().delta_time;
  // The step can pass 1 (34 frozen frames give 1.02); the clamp in curve makes the last scale
  // exactly final_scale_factor.
  const float k = curve(incrementStep);
  const float s = initial_scale_factor + (final_scale_factor - initial_scale_factor) * k;
  object().transform().set_local_scale({s, s, s});
}
