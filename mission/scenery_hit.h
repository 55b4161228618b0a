#pragma once
// Scenery that takes rounds: a hit leaves the mission controller's bullet hole a hundredth of a
// unit off the surface, lying flat on it, and a burst where the round landed: the scenery's own
// `hit_effect` (sparks off metal) or else the controller's dust.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "mission/HitEvent.h"

class scenery_hit : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(scenery_hit, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<scenery_hit>& t);

  sl::Ref<sl::SceneObject> hit_effect;  // template of this surface's burst; null: the controller's

  bool answer_hit(Ambush::HitEvent& hit) override;
};
