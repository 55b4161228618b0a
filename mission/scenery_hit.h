#pragma once
// Scenery that takes rounds: a hit leaves the mission controller's bullet hole a hundredth of a
// unit off the surface, lying flat on it, and a burst where the round landed: the scenery's own
// `hit_effect` (sparks off metal) or else the controller's dust, tinted for the struck surface.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "mission/HitEvent.h"

class scenery_hit : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(scenery_hit, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<scenery_hit>& t);

  sl::Ref<sl::SceneObject> hit_effect;  // template of this surface's burst; null: the controller's
  // What the scenery is made of ("sand", "concrete", "wood", "metal"...); empty: read from the
  // struck renderer's material name ("ground_sand" is sand).
  std::string surface;

  bool answer_hit(Ambush::HitEvent& hit) override;

  // The surface a hit struck: `surface`, else the material of the struck object's renderer, or of
  // the child renderer whose box holds the point (a ground of tiles); "" when none is known.
  std::string surface_at(const Ambush::HitEvent& hit) const;
  // The colour of dust thrown off a surface (sRGB); false for a surface without one.
  static bool dust_color(const std::string& surface, sl::Color& out);
};
