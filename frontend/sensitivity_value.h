#pragma once
// The settings panel's aim-sensitivity slider: shows half of "sen_value", saves twice its position (0.1 to 2).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectables.h"

class sensitivity_value : public sl::Behaviour {
  SL_COMPONENT(sensitivity_value, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sensitivity_value>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::Slider> sen_slider;

  void on_enable() override;
  void start() override;
  void set_value();
  // Bound to the slider's change: saves at once and takes effect.
  void on_slider_change();
};
