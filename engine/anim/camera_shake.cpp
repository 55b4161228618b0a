/*
 * Adds a random, fading offset to the object's local pose on each late update while a shake runs.
 * The previous offset is taken off before a new one goes on, so offsets never add up. The last
 * written pose is stored beside the offset, and a position or rotation that no longer matches it
 * is taken as the new base.
 */
#include "engine/anim/camera_shake.h"

#include <cmath>

#include "engine/core/reflect_codecs.h"

namespace sl {

SL_REGISTER(camera_shake)

void camera_shake::reflect(TypeBuilder<camera_shake>& t) {
  t.field("duration", &camera_shake::duration).range(0, 60);
  t.field("position_amount", &camera_shake::position_amount).range(0, 10);
  t.field("rotation_amount", &camera_shake::rotation_amount).range(0, 90);
}

void camera_shake::on_enable() {
  shaking_ = true;
  elapsed_ = 0;
  offset_position_ = Vec3(0);
  offset_rotation_ = quat_identity();
  written_position_ = transform().local_position();
  written_rotation_ = transform().local_rotation();
}

void camera_shake::on_disable() { remove_offset(); }

void camera_shake::remove_offset() {
  if (!shaking_) return;
  shaking_ = false;
  Transform& t = transform();
  if (t.local_position() == written_position_) t.set_local_position(written_position_ - offset_position_);
  // The offset was multiplied on the right, so its inverse must go on the right too.
  if (t.local_rotation() == written_rotation_) t.set_local_rotation(written_rotation_ * glm::inverse(offset_rotation_));
  offset_position_ = Vec3(0);
  offset_rotation_ = quat_identity();
}

void camera_shake::late_update() {
  if (!shaking_) return;
  Transform& t = transform();
  // Start from the pose without last frame's offset, unless someone else has set the pose since.
  Vec3 position = t.local_position();
  Quat rotation = t.local_rotation();
  if (position == written_position_) position -= offset_position_;
  if (rotation == written_rotation_) rotation = rotation * glm::inverse(offset_rotation_);

  elapsed_ += time().delta_time;
  // A zero, negative or non-finite duration becomes 0 and ends the shake below, before the
  // division by length.
  const float length = std::isfinite(duration) && duration > 0 ? duration : 0;
  if (elapsed_ >= length) {
    t.set_local_position(position);
    t.set_local_rotation(rotation);
    // Cleared before disabling, so that remove_offset returns early if on_disable runs.
    shaking_ = false;
    set_enabled(false);
    return;
  }
  // With duration 0.35 and 0.07 s elapsed, fade is 0.8, so a position_amount of 0.04 gives at most
  // 0.032 per axis.
  const float fade = 1 - elapsed_ / length;
  Random& r = random();
  const float p = position_amount * fade;
  const float a = rotation_amount * fade;
  offset_position_ = Vec3(r.range(-p, p), r.range(-p, p), r.range(-p, p));
  offset_rotation_ = quat_from_euler(Vec3(r.range(-a, a), r.range(-a, a), r.range(-a, a)));
  t.set_local_position(position + offset_position_);
  t.set_local_rotation(rotation * offset_rotation_);
  // Read back: the transform normalises what it is given.
  written_position_ = t.local_position();
  written_rotation_ = t.local_rotation();
}

}  // namespace sl
