/*
 * Registers the attack record and exposes its six values by name; it has no behaviour of its own,
 * as AMBEnemy reads the fields when it runs an attack.
 */
#include "actors/AMBAttackType.h"

#include "actors/AMBProjectile.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBAttackType, AMBAttackType)

namespace Ambush {

void AMBAttackType::reflect(sl::TypeBuilder<AMBAttackType>& t) {
  t.field("attackAnimation", &AMBAttackType::attackAnimation);
  t.field("projectile", &AMBAttackType::projectile);
  t.field("attackDamage", &AMBAttackType::attackDamage);
  t.field("attackRange", &AMBAttackType::attackRange);
  t.field("attackSpeed", &AMBAttackType::attackSpeed);
  t.field("hurtEffect", &AMBAttackType::hurtEffect);
}

}  // namespace Ambush
