#pragma once
// A panel's pop-in: grows from `initial_scale_factor` to `final_scale_factor` each time it is
// enabled. Frame-stepped while time is frozen (0.03 a frame), so menus over a paused game pop too.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class popup_scaling : public sl::Behaviour {
  SL_COMPONENT(popup_scaling, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<popup_scaling>& t);

  float speed = 1;
  bool QuickSlideOnEnable = true;
  bool first_time = true;
  std::vector<sl::Ref<sl::SceneObject>> next_obj;  // shown when the pop ends
  bool once = false;
  float initial_scale_factor = 0.6f;
  float final_scale_factor = 1;
  float incrementStep = 1;

  void start() override;
  void on_enable() override;
  void update() override;
  // The ease the pop follows, 0..1 -> 0..1 (overshoots a little near the end).
  static float curve(float t);

 private:
  void restart();
};
