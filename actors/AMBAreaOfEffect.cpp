/*
 * Turns a collider's entry into one loss of health; AMBDestroyable is looked up on the entering
 * collider's object, and a collider without one has no effect.
 */
#include "actors/AMBAreaOfEffect.h"

#include "actors/AMBDestroyable.h"
#include "engine/core/reflect_codecs.h"
#include "engine/physics/collider.h"

SL_REGISTER_AS(Ambush::AMBAreaOfEffect, AMBAreaOfEffect)

namespace Ambush {

void AMBAreaOfEffect::reflect(sl::TypeBuilder<AMBAreaOfEffect>& t) { t.field("damage", &AMBAreaOfEffect::damage); }

void AMBAreaOfEffect::on_trigger_enter(sl::Collider& other) {
  if (auto* target = other.object().get_component<AMBDestroyable>()) target->ChangeHealth(-damage);
}

}  // namespace Ambush
