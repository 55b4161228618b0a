#pragma once
// The auto-shot consumable's shared flag: touch aiming pauses while an auto-shot runs.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class auto_shoot : public sl::Behaviour {
  SL_COMPONENT(auto_shoot, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<auto_shoot>& t);
  bool wants_frame_hooks() const override { return false; }

  static bool is_auto_shot;
};
