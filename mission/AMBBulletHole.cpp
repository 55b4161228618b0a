/*
 * Gives a bullet hole a random roll and size, waits, then shrinks it until it can be switched off.
 * start() records the width after the random scaling, and update() measures the shrinking against
 * that record.
 */
#include "mission/AMBBulletHole.h"
#include "engine/core/reflect_codecs.h"

#include <algorithm>
#include <cmath>

SL_REGISTER_AS(Ambush::AMBBulletHole, AMBBulletHole)

namespace Ambush {

void AMBBulletHole::reflect(sl::TypeBuilder<AMBBulletHole>& t) {
  t.field("thisTransform", &AMBBulletHole::thisTransform);
  t.field("rotationRange", &AMBBulletHole::rotationRange);
  t.field("scaleRange", &AMBBulletHole::scaleRange);
  t.field("scaleOutDelay", &AMBBulletHole::scaleOutDelay);
  t.field("scaleOutSpeed", &AMBBulletHole::scaleOutSpeed);
}

sl::Transform& AMBBulletHole::target() { return thisTransform ? thisTransform->transform() : transform(); }

void AMBBulletHole::start() {
  sl::Transform& t = target();
  t.rotate(sl::Vec3(0, 0, 1), random().range(rotationRange.x, rotationRange.y));
  t.set_local_scale(t.local_scale() * random().range(scaleRange.x, scaleRange.y));
  first_x_ = std::abs(t.local_scale().x);
}

void AMBBulletHole::update() {
  const float dt = time().delta_time;
  if (waited_ < scaleOutDelay) {
    waited_ += dt;
    return;
  }
  sl::Transform& t = target();
  // The blend toward zero never reaches it: once too small to see, the hole is switched off.
  const float keep = 1.0f - std::clamp(scaleOutSpeed * dt, 0.0f, 1.0f);
  // At 5 a second and a 0.02 s frame, keep is 0.9, so the hole falls below a hundredth of its size
  // after 44 frames. The clamp stops a long frame from turning the scale negative.
  t.set_local_scale(t.local_scale() * keep);
  if (!(std::abs(t.local_scale().x) > first_x_ * k_gone)) t.object().set_active(false);
}

}  // namespace Ambush
