#pragma once
// One round's hit, handed to what it struck. The shot builds it once and carries it from the
// struck collider's object up through its parents; the first behaviour there that answers takes
// it and the walk stops. Soldiers, scenery and any later target (barrels, civilians, vehicles)
// answer it themselves, so a new kind of target is one new behaviour and the shooter is not
// edited. The messages and calls the design makes on a hit come from the answering behaviour.
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace Ambush {

class AMBPlayer;
class AMBGameController;

struct HitEvent {
  sl::Vec3 point{0};                  // world position of the hit
  sl::Vec3 normal{0};                 // surface normal there
  float distance = 0;                 // from the ray's origin
  sl::Ref<sl::SceneObject> collider;  // the struck collider's object
  sl::Ref<sl::SceneObject> root;      // its topmost ancestor
  sl::Ref<AMBPlayer> shooter;         // the player whose round it is; may be empty
  sl::Ref<AMBGameController> controller;  // the mission controller that fired; may be empty
  float damage = 0;                   // what the round deals
  bool head = false;                  // the collider is a head shape
};

// A behaviour that can take a hit. It returns true when it took the hit (the walk stops there)
// and false to let it travel on to the parents.
class HitAnswer {
 public:
  virtual bool answer_hit(HitEvent& hit) = 0;

 protected:
  virtual ~HitAnswer() = default;
};

// Carries the hit from the collider up through its parents to the first answer. Returns the
// object whose behaviour took it, or null when nothing answered.
sl::SceneObject* deliver_hit(HitEvent& hit);

}  // namespace Ambush
