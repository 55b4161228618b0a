/*
 * Registers the component and exposes its turn and speed to reflection; no code here acts on them.
 */
#include "mission/AMBCameraShake.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBCameraShake, AMBCameraShake)

namespace Ambush {

void AMBCameraShake::reflect(sl::TypeBuilder<AMBCameraShake>& t) {
  t.field("cameraTurn", &AMBCameraShake::cameraTurn);
  t.field("turnSpeed", &AMBCameraShake::turnSpeed);
}

}  // namespace Ambush
