/*
 * Eases the object's local position toward a point fixed in the followed object's space, after
 * snapping onto it at the start.
 */
#include "actors/head_aim.h"
#include "engine/core/reflect_codecs.h"

#include <cmath>

SL_REGISTER(head_aim)

void head_aim::reflect(sl::TypeBuilder<head_aim>& t) {
  t.field("follow", &head_aim::follow);
  t.field("offset", &head_aim::offset);
  t.field("smoothing", &head_aim::smoothing);
}

sl::Vec3 head_aim::target_local() const {
  const sl::Vec3 world_point = follow->transform().transform_point(offset);
  // Without a parent, local and world space are the same.
  sl::Transform* parent = transform().parent();
  return parent ? parent->inverse_transform_point(world_point) : world_point;
}

void head_aim::start() {
  if (follow) transform().set_local_position(target_local());
}

void head_aim::late_update() {
  if (!follow) return;
  const sl::Vec3 target = target_local();
  const float dt = time().delta_time;
  // A bad or zero smoothing snaps; the blend is frame-rate independent.
  const float keep = (std::isfinite(smoothing) && smoothing > 0) ? std::exp(-dt / smoothing) : 0.0f;
  const sl::Vec3 here = transform().local_position();
  // Only the remaining gap is scaled: with smoothing 0.12 and a 0.12 s frame, keep is about 0.37,
  // so a gap of 1 shrinks to 0.37.
  transform().set_local_position(target + (here - target) * keep);
}
