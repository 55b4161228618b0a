#pragma once
// A designer's record of a camera turn; it does nothing by itself. The mission controller shakes
// the main camera through the engine's camera_shake component instead.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBCameraShake : public sl::Behaviour {
  SL_COMPONENT(AMBCameraShake, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBCameraShake>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Vec3 cameraTurn{0};  // degrees
  float turnSpeed = 10;
};

}  // namespace Ambush
