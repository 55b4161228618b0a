// The launcher stack's plain bullet: its damage on enemies, the first alarm, and the removal of a
// bullet with no target or one it cannot reach.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/killcam_support.h"
#include "weapons/names.h"
#include "weapons/player_bullet_mover.h"

namespace killcam_test {
namespace {

struct Shot {
  const char* label;
  const char* target_object;
  sl::Vec3 target;
  bool damaged;
  float removed_by;  // seconds
};

// The point and the object go straight into the component's fields, before a frame runs on the
// clone. A null target_object leaves the mover's own field as it was.
sl::SceneObject* fire(sl::test::TestWorld& w, const char* target_object, sl::Vec3 target) {
  sl::SceneObject* bullet = w->instantiate(*w->load_template("killcam_player_bullet"), {0, 1.5f, 0}, sl::quat_identity());
  auto* mover = bullet->get_component<player_bullet_mover>();
  mover->target = target;
  if (target_object) mover->target_object = w->find(target_object);
  return bullet;
}

// The last two rows name a soldier and still expect no blow: naming an enemy must not hurt him
// unless the bullet arrives.
TEST(PlayerBullet, HitsEnemiesAndAlertsTheSoldiersOnce) {
  const Shot shots[] = {
      {"soldier", "Soldier", {0, 1, 30}, true, 0.2f},
      {"helicopter", "Heli", {10, 15, 40}, true, 0.3f},
      {"a crate takes nothing and alerts nobody", "Crate", {5, 0, 10}, false, 0.2f},
      {"aimed at the origin: never given a target", "Soldier", {0, 0, 0}, false, 0.02f},
      {"a point too far to reach", "Soldier", {0, 0, 1e7f}, false, 10.1f},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.label);
    sl::test::TestWorld w;
    w.load("killcam_targets");
    fire(w, s.target_object, s.target);
    // The extra frame is slack for the removal: 0.2 s gives 12 + 1 frames, and 0.02 s gives
    // int(1.2) + 1 = 2.
    w.step(int(s.removed_by * 60) + 1);
    EXPECT_EQ(w->find("PlayerBullet(Clone)"), nullptr);
    auto blows = sent(*w, "damage_is");
    ASSERT_EQ(blows.size(), s.damaged ? 1u : 0u);
    if (s.damaged) {
      EXPECT_FLOAT_EQ(blows[0].arg().get<float>(), 35);
    }
    EXPECT_EQ(sent(*w, "start_shooting").size(), s.damaged ? 2u : 0u) << "both soldiers, once";
    // The flag is static and outlives a TestWorld, so the crate's row also needs the alarm of the
    // two rows before it to be gone.
    EXPECT_EQ(Gun::flag_alarmed, s.damaged);
  }
}

TEST(PlayerBullet, ALaterHitAfterTheAlarmAlertsNobodyAgain) {
  sl::test::TestWorld w;
  w.load("killcam_targets");
  fire(w, "Soldier", {0, 1, 30});
  // Twelve frames, 0.2 s, let the first bullet arrive and raise the alarm before the second is
  // fired. The counts below cover both shots, so the two start_shooting messages are those of the
  // first hit.
  w.step(12);
  fire(w, "Soldier2", {4, 1, 30});
  w.step(12);
  EXPECT_EQ(sent(*w, "damage_is").size(), 2u);
  EXPECT_EQ(sent(*w, "start_shooting").size(), 2u);
}

}  // namespace
}  // namespace killcam_test
