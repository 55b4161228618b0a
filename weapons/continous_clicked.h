#pragma once
// The hold-to-fire button of the rifle: every frame it is held down it asks the rifle's input to
// fire; the rifle's own rate and cycle decide which of those become shots.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class FPSInputController;

class continous_clicked : public sl::Behaviour {
  SL_COMPONENT(continous_clicked, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<continous_clicked>& t);

  sl::Ref<FPSInputController> input_controller;  // on the object tagged "Player"

  void start() override;
  void update() override;
};
