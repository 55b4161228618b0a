/*
 * Sends an object to random points in a box, pausing between drifts. start makes the box's centre
 * absolute, update counts the pause down and picks a target, and the walk itself is
 * AMBEnemyPath::approach, which sets and clears isMoving.
 */
#include "actors/AMBFlier.h"

#include "actors/AMBEnemyPath.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBFlier, AMBFlier)

namespace Ambush {

void AMBFlier::reflect(sl::TypeBuilder<AMBFlier>& t) {
  t.field("flyingAreaCenter", &AMBFlier::flyingAreaCenter);
  t.field("flyingAreaSize", &AMBFlier::flyingAreaSize);
  t.field("moveDelayRange", &AMBFlier::moveDelayRange);
  t.field("moveDelayCount", &AMBFlier::moveDelayCount);
  t.field("isMoving", &AMBFlier::isMoving);
  t.field("moveSpeed", &AMBFlier::moveSpeed);
  t.field("initialPosition", &AMBFlier::initialPosition);
}

void AMBFlier::start() {
  initialPosition = transform().position();
  flyingAreaCenter += initialPosition;
}

void AMBFlier::update() {
  if (isMoving) return;
  moveDelayCount -= time().delta_time;
  if (moveDelayCount > 0) return;
  // The size is the full edge length: an edge of 2 gives offsets from -1 to 1 around the centre.
  const sl::Vec3 half = flyingAreaSize * 0.5f;
  const sl::Vec3 target = flyingAreaCenter + sl::Vec3(random().range(-half.x, half.x), random().range(-half.y, half.y),
                                                      random().range(-half.z, half.z));
  // Drawn before the drift but counted down only after it, since update returns early while
  // isMoving is set.
  moveDelayCount = random().range(moveDelayRange.x, moveDelayRange.y);
  start_routine(MoveToTarget(target), "MoveToTarget");
}

sl::Routine AMBFlier::MoveToTarget(sl::Vec3 target) {
  // The path walk with a spherical blend of the position vectors for its step.
  return AMBEnemyPath::approach(*this, isMoving, moveSpeed, nullptr, target,
                                [](const sl::Vec3& from, const sl::Vec3& to, float t) { return sl::slerp(from, to, t); });
}

}  // namespace Ambush
