#pragma once
// A damaging trigger volume: a destructible whose collider enters it loses `damage` health.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

namespace Ambush {

class AMBAreaOfEffect : public sl::Behaviour {
  SL_COMPONENT(AMBAreaOfEffect, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBAreaOfEffect>& t);
  bool wants_frame_hooks() const override { return false; }

  int damage = 10;

  void on_trigger_enter(sl::Collider& other) override;
};

}  // namespace Ambush
