#pragma once
// Clears the golden-bullet flag when a scene starts, so a kill camera cut short by a scene
// change never leaves the next mission's soldiers standing still.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class golden_bullet_setter : public sl::Behaviour {
  SL_COMPONENT(golden_bullet_setter, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<golden_bullet_setter>& t);
  void start() override;
  bool wants_frame_hooks() const override { return false; }
};
