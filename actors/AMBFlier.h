#pragma once
// Drifts its object about a box: waits a random delay, then eases toward a random point inside
// the box. The box's centre is given as an offset from the start position. An AMBEnemy closing in
// for a melee attack holds the drift by setting a long delay and lets it go again after the blow.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBFlier : public sl::Behaviour {
  SL_COMPONENT(AMBFlier, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBFlier>& t);

  sl::Vec3 flyingAreaCenter{0};  // offset from the start position; absolute after the first frame
  sl::Vec3 flyingAreaSize{2, 2, 2};
  sl::Vec2 moveDelayRange{2, 4};  // seconds
  float moveDelayCount = 0;
  bool isMoving = false;
  float moveSpeed = 10;  // easing factor per second
  sl::Vec3 initialPosition{0};

  void start() override;
  void update() override;
  sl::Routine MoveToTarget(sl::Vec3 target);
};

}  // namespace Ambush
