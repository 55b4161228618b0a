#pragma once
// The first-mission tutorial's shared flags, read by the mission controller and the zoom toggle.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class tutorials : public sl::Behaviour {
  SL_COMPONENT(tutorials, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<tutorials>& t);
  bool wants_frame_hooks() const override { return false; }

  static bool is_tut_running;
  static bool IsShootTut;
};
