#pragma once
// Pushes its rigid body sideways every frame (7 newtons toward its own right once started), then
// makes it kinematic 4 seconds after its first frame, which ends the movement.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class force_to_rigidbody : public sl::Behaviour {
  SL_COMPONENT(force_to_rigidbody, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<force_to_rigidbody>& t);

  float force = 5;  // replaced by -7 on the first frame; the push is along the left axis times this

  void start() override;
  void update() override;
  void begin_make_kinematics();

 private:
  sl::Routine make_kinematics();
  void push();
};
