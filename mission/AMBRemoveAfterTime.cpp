/*
 * Hands the object to the engine's delayed destroy once at start, so no countdown has to be kept
 * here.
 */
#include "mission/AMBRemoveAfterTime.h"

#include "engine/core/reflect_codecs.h"

SL_REGISTER_AS(Ambush::AMBRemoveAfterTime, AMBRemoveAfterTime)

namespace Ambush {

void AMBRemoveAfterTime::reflect(sl::TypeBuilder<AMBRemoveAfterTime>& t) {
  t.field("removeAfterTime", &AMBRemoveAfterTime::removeAfterTime);
}

void AMBRemoveAfterTime::start() { destroy(object(), removeAfterTime); }

}  // namespace Ambush
