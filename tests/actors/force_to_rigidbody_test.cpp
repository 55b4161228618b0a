#include <gtest/gtest.h>

#include <string>

#include "actors/actors_support.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

using actors_test::run_for;

namespace {

// A weightless 1 kg crate turned to face +X: its own right is -Z. Pushed with 7 N every frame it
// speeds that way until it turns kinematic 4 s after its first frame, and then it stays.
TEST(ForceToRigidbody, PushesTowardItsOwnRightUntilItTurnsKinematic) {
  sl::test::TestWorld w{std::string(SCOPELINE_TEST_FIXTURES) + "/actors"};
  w.load("props");
  w.step(1);
  auto crate = [&] { return w->find("Crate"); };
  const sl::Vec3 from = crate()->transform().position();
  run_for(w, 1.0f);
  const sl::Vec3 moved = crate()->transform().position() - from;
  EXPECT_LT(moved.z, -1.0f);
  EXPECT_NEAR(moved.x, 0, 0.05f);
  EXPECT_NEAR(moved.y, 0, 0.05f);
  run_for(w, 2.8f);
  EXPECT_FALSE(crate()->get_component<sl::Rigidbody>()->is_kinematic);
  run_for(w, 0.3f);
  EXPECT_TRUE(crate()->get_component<sl::Rigidbody>()->is_kinematic);
  const sl::Vec3 held = crate()->transform().position();
  run_for(w, 1.0f);
  EXPECT_EQ(crate()->transform().position(), held);
}

}  // namespace
