#pragma once
// Scenery that takes rounds: a hit leaves the mission controller's bullet hole a hundredth of a
// unit toward the shooter, and its dust burst, where the round landed.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "mission/HitEvent.h"

class scenery_hit : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(scenery_hit, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<scenery_hit>& t);

  bool answer_hit(Ambush::HitEvent& hit) override;
};
