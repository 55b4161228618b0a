#pragma once
// Ends the scope's animation: a clip event at its last frame switches the animator off.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class ScopeAnimController : public sl::Behaviour {
  SL_COMPONENT(ScopeAnimController, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<ScopeAnimController>& t);
  bool wants_frame_hooks() const override { return false; }

  void OffAnim();
};
