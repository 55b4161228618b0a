#pragma once
// A plain bullet with no kill camera; it may stand in the golden-bullet template in place of a
// controller and takes "set_final_target" and "set_final_gb" the same way. It flies straight to
// the point at speed_of_bullet and, arriving with an enemy as its target, hands it
// bullet_manager's damage, then removes itself.
//
// A bullet never given a point (still aimed at the origin), with no usable speed, or still on its
// way after 10 s of scaled time is removed rather than left in the scene for ever.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class simple_bullet_mover : public sl::Behaviour {
  SL_COMPONENT(simple_bullet_mover, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<simple_bullet_mover>& t);

  sl::Vec3 final_target{0};
  sl::Ref<sl::SceneObject> final_gb;
  float speed_of_bullet = 1000;  // metres per second of scaled time

  void start() override;
  void update() override;

  void set_final_target(sl::Vec3 target);
  void set_final_gb(sl::SceneObject* gb);

 private:
  float flown_ = 0;  // scaled seconds in flight
};
