#pragma once
// An explosive barrel: a round sets it off once. It leaves its wreck and a fire, and a frame
// later every soldier within `min_explode_distance` dies and those up to `max_explode_distance`
// take 50 hit points.
//
// The barrel stays for that frame, unseen and without colliders, so that its strike runs (the
// strike is the barrel's own routine; destroyed at once, it would never hurt anyone).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "mission/HitEvent.h"

class on_barrel_explode : public sl::Behaviour, public Ambush::HitAnswer {
  SL_COMPONENT(on_barrel_explode, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<on_barrel_explode>& t);

  sl::Ref<sl::SceneObject> destroy_prefab;  // template: the wrecked barrel
  sl::Ref<sl::SceneObject> fire_particles;  // template: the fire
  float min_explode_distance = 15;
  float max_explode_distance = 25;

  // Blows the barrel up; a barrel already gone off ignores it.
  void explode_barrel();
  bool has_exploded() const { return exploded_; }

  bool answer_hit(Ambush::HitEvent& hit) override;

 private:
  sl::Routine check_and_strike();
  void hide_and_disarm();
  bool exploded_ = false;
};
