#pragma once
// The not-enough-coins panel (tag "nec"): OK returns to the panel it covered.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class nec_selection : public sl::Behaviour {
  SL_COMPONENT(nec_selection, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<nec_selection>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::SceneObject> prev_panel;

  void set_prev_panel(sl::SceneObject* panel) { prev_panel = panel; }
  void ok_pressed();
};
