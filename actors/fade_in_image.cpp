/*
 * Restarts a fade each time the component is enabled, advances it by scaled time and writes the
 * resulting alpha to the image.
 */
#include "actors/fade_in_image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect_codecs.h"

SL_REGISTER(fade_in_image)

void fade_in_image::reflect(sl::TypeBuilder<fade_in_image>& t) {
  t.field("image", &fade_in_image::image);
  t.field("speed", &fade_in_image::speed);
  t.field("max_alpha", &fade_in_image::max_alpha);
  t.field("incrementStep", &fade_in_image::incrementStep);
}

void fade_in_image::on_enable() {
  if (!image) image = object().get_component<sl::Graphic>();
  incrementStep = 0;
  apply();
}

void fade_in_image::update() {
  if (incrementStep >= 1) return;
  // A bad speed still ends the fade rather than holding the close-up for ever.
  const float rate = std::isfinite(speed) && speed > 0 ? speed : 1.0f;
  // The cap makes the progress end at exactly 1: at speed 2, frames of 0.3 s give 0.6, then 1.
  incrementStep = std::min(1.0f, incrementStep + rate * time().delta_time);
  apply();
}

void fade_in_image::apply() {
  // With max_alpha 0.8, half progress gives alpha 0.4.
  if (image) image->color.a = std::clamp(max_alpha, 0.0f, 1.0f) * incrementStep;
}
