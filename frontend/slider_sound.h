#pragma once
// Sends "zoom_slider" to the main camera when its slider moves (bound to the slider's change list).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class slider_sound : public sl::Behaviour {
  SL_COMPONENT(slider_sound, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<slider_sound>& t);
  bool wants_frame_hooks() const override { return false; }

  void on_slider_change();
};
