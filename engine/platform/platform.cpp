/*
 * Answers platform queries with a fixed Android identity and a compile-time development flag.
 */
#include "engine/platform/platform.h"

namespace sl::platform {

Os os() { return Os::android; }

bool is_mobile() { return os() == Os::android || os() == Os::ios; }

bool is_debug_build() {
#ifdef SCOPELINE_DEV_BUILD
  return true;
#else
  return false;
#endif
}

}  // namespace sl::platform
