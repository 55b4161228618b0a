// The plain bullet without a kill camera: what it hits on arrival, and that a bullet which cannot
// arrive is taken out of the scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/killcam_support.h"
#include "weapons/names.h"
#include "weapons/simple_bullet_mover.h"

namespace killcam_test {
namespace {

struct Shot {
  const char* label;
  const char* target;   // object hit, or null
  bool given_point;     // the shooter sent "set_final_target"
  sl::Vec3 point;
  bool damaged;         // the target gets bullet_manager's 100
  float removed_by;     // seconds (real, at time scale 1) within which the bullet is gone
};

TEST(SimpleBullet, HitsEnemiesOnArrivalAndNeverStaysForEver) {
  const Shot shots[] = {
      {"soldier", "Soldier", true, {0, 1, 30}, true, 0.1f},
      {"helicopter", "Heli", true, {10, 15, 40}, true, 0.1f},
      {"the designed enemy tag", "Target", true, {-10, 0, 20}, true, 0.1f},
      {"a crate takes nothing", "Crate", true, {5, 0, 10}, false, 0.1f},
      {"a point with nothing there", nullptr, true, {3, 0, 50}, false, 0.1f},
      {"never given a point", "Soldier", false, {}, false, 0.02f},
      {"a point too far to reach", "Soldier", true, {0, 0, 1e7f}, false, 10.1f},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.label);
    // A new world for each row keeps the recorded messages to those of one bullet.
    sl::test::TestWorld w;
    w.load("killcam_targets");
    sl::SceneObject* target = s.target ? w->find(s.target) : nullptr;
    sl::SceneObject* bullet = w->instantiate(*w->load_template("killcam_simple_bullet"), {0, 1.5f, 0}, sl::quat_identity());
    // Without this message the bullet knows its object but has no point to fly to. It must then be
    // gone after int(0.02 * 60) = 1 frame, without a blow.
    if (s.given_point) w->send_message(*bullet, msg::set_final_target, s.point);
    // The row with no target sends a null object here, which the bullet has to accept.
    w->send_message(*bullet, msg::set_final_gb, target);
    if (s.removed_by > 1) {
      // The long flight is checked from both sides: after 9 s, 540 frames, the bullet must still
      // be there, and 2 s later, at 11 s, it must be gone.
      w.step(int((s.removed_by - 1.1f) * 60));
      EXPECT_NE(w->find("SimpleBullet(Clone)"), nullptr) << "a long flight is not cut short";
      w.step(2 * 60);
    } else {
      w.step(int(s.removed_by * 60));
    }
    EXPECT_EQ(w->find("SimpleBullet(Clone)"), nullptr);
    auto blows = sent(*w, "damage_is");
    ASSERT_EQ(blows.size(), s.damaged ? 1u : 0u);
    if (s.damaged) {
      EXPECT_EQ(blows[0].to, s.target);
      EXPECT_FLOAT_EQ(blows[0].arg().get<float>(), 100);
    }
  }
}

// The pause lasts 20 s of frames, about twice the time after which an unreachable point ends a
// flight, so the bullet's lifetime must be counted in scaled time.
TEST(SimpleBullet, StandsStillWhileTimeIsFrozen) {
  sl::test::TestWorld w;
  w.load("killcam_targets");
  sl::SceneObject* bullet = w->instantiate(*w->load_template("killcam_simple_bullet"), {0, 1.5f, 0}, sl::quat_identity());
  w->send_message(*bullet, msg::set_final_target, sl::Vec3(0, 1, 30));
  w->send_message(*bullet, msg::set_final_gb, w->find("Soldier"));
  w->clock().request(sl::ClockRequest::pause, 0);
  w.step(20 * 60);
  // This must stop the test on failure, because the next line reads through the bullet pointer,
  // which would dangle if the object had been removed.
  ASSERT_NE(w->find("SimpleBullet(Clone)"), nullptr) << "a pause is no reason to remove it";
  EXPECT_EQ(bullet->transform().position(), sl::Vec3(0, 1.5f, 0));
  w->clock().release(sl::ClockRequest::pause);
  // Three frames are enough for the 29 units to the soldier once time runs again.
  w.step(3);
  EXPECT_EQ(sent(*w, "damage_is", "Soldier").size(), 1u);
}

}  // namespace
}  // namespace killcam_test
