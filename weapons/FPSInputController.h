#pragma once
// The rifle's input on the player rig: the fire button and the zoom toggle reach the weapon
// holder beside it. The keys F (held) and Z do the same on a keyboard while the mission plays.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class GunHanddle;

class FPSInputController : public sl::Behaviour {
  SL_COMPONENT(FPSInputController, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<FPSInputController>& t);

  sl::Ref<GunHanddle> gunHanddle;

  void awake() override;
  void update() override;

  void shoot_pressed();
  // The zoom toggle, then "zoom_pressed" to the main camera (its zoom sound). The kill camera's
  // "zoom_pressed" to the player rig arrives here too.
  void zoom_pressed();

 private:
  bool playing() const;
};
