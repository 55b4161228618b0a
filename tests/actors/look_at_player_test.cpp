#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/test_world.h"

namespace {

// A tenth of the remaining turn each frame, whatever the frame time: 90 degrees become
// 90 x 0.9^n after n frames.
TEST(LookAtPlayer, TurnsATenthOfTheWayEachFrame) {
  for (float dt : {1.0f / 60, 1.0f / 20}) {
    SCOPED_TRACE(dt);
    sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
    w.load("props");
    w.step(1, dt);  // the first frame finds the player and turns once
    w.step(9, dt);
    const sl::Vec3 facing = w->find("Head")->transform().forward();
    EXPECT_NEAR(sl::angle(facing, {1, 0, 0}), 90 * std::pow(0.9f, 10.0f), 0.5f);
    w.step(120, dt);
    EXPECT_NEAR(sl::angle(w->find("Head")->transform().forward(), {1, 0, 0}), 0, 0.1f);
  }
}

}  // namespace
