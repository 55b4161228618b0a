#pragma once
// The settings panel's effects slider: "sound_value" 0 to 1, heard within a frame (AudioPause).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectables.h"

class sound_senstivity_value : public sl::Behaviour {
  SL_COMPONENT(sound_senstivity_value, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<sound_senstivity_value>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::Slider> sen_slider;

  void on_enable() override;
  void start() override;
  void set_value();
  // Bound to the slider's change: saves at once and takes effect.
  void on_slider_change();
};
