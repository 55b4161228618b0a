#include <gtest/gtest.h>

#include "engine/platform/platform.h"

namespace sl {
namespace {

// The desktop build answers as a phone, and only a build made as a development build on purpose
// counts as a debug build: a test or sanitizer build must never enter the game's testing mode.
TEST(Platform, DesktopPresentsAsAPhoneAndOrdinaryBuildsAreNotDebugBuilds) {
  EXPECT_EQ(platform::os(), platform::Os::android);
  EXPECT_TRUE(platform::is_mobile());
#ifndef SCOPELINE_DEV_BUILD
  EXPECT_FALSE(platform::is_debug_build());
#endif
}

}  // namespace
}  // namespace sl
