#pragma once
// Removes its object a set time after its first frame (effects, debris).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBRemoveAfterTime : public sl::Behaviour {
  SL_COMPONENT(AMBRemoveAfterTime, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBRemoveAfterTime>& t);
  bool wants_frame_hooks() const override { return false; }

  float removeAfterTime = 0.1f;  // seconds of scaled time

  void start() override;
};

}  // namespace Ambush
