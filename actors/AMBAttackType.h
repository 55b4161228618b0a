#pragma once
// One kind of attack of a framework enemy, kept as a record on a scene object: the animator state
// it plays, its projectile template (none: melee, closing in on the player) and its numbers.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

namespace Ambush {

class AMBProjectile;

class AMBAttackType : public sl::Behaviour {
  SL_COMPONENT(AMBAttackType, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<AMBAttackType>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string attackAnimation = "Attack";  // animator state
  sl::Ref<AMBProjectile> projectile;       // template; none = melee
  int attackDamage = 1;
  float attackRange = 0.5f;  // units: the projectile's hit area, or how close melee comes
  float attackSpeed = 10;    // the projectile's speed, or melee's closing factor per second
  sl::Asset<sl::Sprite> hurtEffect;  // shown by the controller's hurt flash
};

}  // namespace Ambush
