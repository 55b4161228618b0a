// The camera shake: a short jitter once enabled, then the pose it started from (or the one its
// object's aimer sets meanwhile) and the behaviour off again.
#include <gtest/gtest.h>

#include "engine/anim/camera_shake.h"
#include "engine/core/reflect_codecs.h"
#include "support/test_types.h"
#include "support/test_world.h"

namespace sl::test {

// Turns its object outright every frame, as a mouse look does.
class ShakeAimer : public Behaviour {
  SL_COMPONENT(ShakeAimer, Behaviour)

 public:
  static void reflect(TypeBuilder<ShakeAimer>&) {}
  float yaw = 0;
  // Sets the rotation outright instead of adding to it, so any turn left by the shake is
  // overwritten each frame.
  void update() override {
    yaw += 1;
    transform().set_local_euler_angles({0, yaw, 0});
  }
};

}  // namespace sl::test

SL_REGISTER_AS(sl::test::ShakeAimer, ShakeAimer)

namespace sl::test {
namespace {

// Nothing reads the bool; its initializer is there to run the listing before the tests start.
[[maybe_unused]] const bool aimer_listed = list_test_type<ShakeAimer>();

float angle_off(const Quat& a, const Quat& b) { return quat_angle(a, b); }

TEST(CameraShake, JittersForItsDurationThenRestoresThePoseAndSwitchesOff) {
  TestWorld w;
  w.load("anim_shake");
  SceneObject* still = w->find("Still");
  auto* shake = still->get_component<camera_shake>();
  // Both values are copies taken before any shake, so they stay a fixed reference.
  const Vec3 position = still->transform().local_position();
  const Quat rotation = still->transform().local_rotation();
  w.step(3);
  EXPECT_EQ(still->transform().local_position(), position) << "nothing happens while disabled";

  shake->set_enabled(true);
  bool moved = false;
  for (int i = 0; i < 25; ++i) {
    w.step();
    const float off = distance(still->transform().local_position(), position);
    // Each axis may be off by the full amount at once, and the corner of that cube lies sqrt(3)
    // times as far: 0.1 would allow about 0.173.
    EXPECT_LE(off, shake->position_amount * std::sqrt(3.0f) + 1e-5f);
    EXPECT_LE(angle_off(still->transform().local_rotation(), rotation), shake->rotation_amount * 2);
    // One frame may land close to the start, so a single clear offset among the 25 is enough.
    moved = moved || off > 1e-4f;
  }
  EXPECT_TRUE(moved);
  w.step(10);  // past 0.5 s
  EXPECT_FALSE(shake->enabled());
  EXPECT_LT(distance(still->transform().local_position(), position), 1e-5f);
  EXPECT_LT(angle_off(still->transform().local_rotation(), rotation), 1e-3f);

  // Enabled again, it shakes again.
  shake->set_enabled(true);
  w.step();
  EXPECT_GT(distance(still->transform().local_position(), position), 1e-5f);
}

TEST(CameraShake, ShakesOnTopOfAnAimerAndEndsOnTheAimersPose) {
  TestWorld w;
  w.load("anim_shake");
  SceneObject* aimed = w->find("Aimed");
  auto* aimer = aimed->get_component<ShakeAimer>();
  auto* shake = aimed->get_component<camera_shake>();
  shake->set_enabled(true);
  w.step(40);
  EXPECT_FALSE(shake->enabled());
  // The yaw is read after the run. At one degree a frame it has moved far from the start, so
  // putting back the pose from before the shake would fail here.
  EXPECT_LT(angle_off(aimed->transform().local_rotation(), quat_from_euler({0, aimer->yaw, 0})), 1e-3f);
  EXPECT_LT(distance(aimed->transform().local_position(), Vec3(0, 1.7f, 0)), 1e-5f);
}

TEST(CameraShake, TurnedOffHalfwayItPutsThePoseBack) {
  TestWorld w;
  w.load("anim_shake");
  SceneObject* still = w->find("Still");
  const Vec3 position = still->transform().local_position();
  auto* shake = still->get_component<camera_shake>();
  shake->set_enabled(true);
  w.step(5);
  shake->set_enabled(false);
  // No step follows the switch-off, so disabling itself has to restore the position.
  EXPECT_LT(distance(still->transform().local_position(), position), 1e-5f);
}

}  // namespace
}  // namespace sl::test
