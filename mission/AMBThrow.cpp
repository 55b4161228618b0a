/*
 * Applies throwPower as a force to the rigid body on the same object, from start or through the
 * Throw message; without a body the call does nothing.
 */
#include "mission/AMBThrow.h"

#include "engine/core/reflect_codecs.h"
#include "engine/physics/rigidbody.h"

SL_REGISTER_AS(Ambush::AMBThrow, AMBThrow)

namespace Ambush {

void AMBThrow::reflect(sl::TypeBuilder<AMBThrow>& t) {
  t.field("throwPower", &AMBThrow::throwPower);
  t.field("throwAtStart", &AMBThrow::throwAtStart);
  t.message("Throw", &AMBThrow::Throw);
}

void AMBThrow::start() {
  if (throwAtStart) Throw();
}

void AMBThrow::Throw() {
  if (auto* body = get_component<sl::Rigidbody>()) body->add_force(throwPower);
}

}  // namespace Ambush
