#pragma once
// Keeps its object turned to the main camera (a billboard).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBLookAt : public sl::Behaviour {
  SL_COMPONENT(AMBLookAt, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBLookAt>& t);

  static sl::Ref<sl::SceneObject> targetCamera;  // the main camera's object, found once

  void start() override;
  void update() override;
};

}  // namespace Ambush
