// The x-ray kill camera's milestones on the small field: its time steps, the skeleton layer of the
// kill camera, the blood and the soldier's animation at impact, and the late removal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "actors/enemy_damage.h"
#include "engine/anim/animator.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/golden_effect_controller_xray.h"
#include "weapons/killcam_support.h"
#include "weapons/names.h"

namespace killcam_test {
namespace {

constexpr sl::Vec3 k_muzzle{0, 1.5f, 1};
constexpr sl::Vec3 k_soldier_point{0, 1.2f, 30};

// Launches the x-ray bullet and takes no step afterwards, so a test first sees the state at
// launch. The two pointers are plain ones into the bullet and its camera: they must not be used
// once those objects are removed, which for the bullet is soon after impact.
struct XrayField {
  sl::test::TestWorld w;
  golden_effect_controller_xray* xray = nullptr;
  sl::Camera* camera = nullptr;
  XrayField() {
    w.load("killcam_field");
    w.step();
    sl::SceneObject* bullet = launch(*w, "killcam_bullet_xray", k_muzzle, w->find("Soldier"), k_soldier_point);
    xray = bullet->get_component<golden_effect_controller_xray>();
    // The path leads through the bullet because the camera still rides on it at this point.
    camera = w->find_path("GoldenBulletXray(Clone)/KillCam")->get_component<sl::Camera>();
  }
  // Reads the kill camera's own request, not the resulting time scale. Without a request it gives
  // -1, which matches none of the scales expected below.
  float kill_scale() const { return w.world->clock().requested(sl::ClockRequest::kill_camera).value_or(-1); }
  bool skeleton_drawn() const { return camera->sees_layer(*sl::layer_named("skeleton")); }
};

TEST(XrayKillCamera, AtLaunchTimeAlmostStopsTheSkeletonHidesAndTheSoldierIsHitOnPlainLayers) {
  XrayField f;
  EXPECT_FLOAT_EQ(f.w->time().time_scale, 0.005f);
  EXPECT_FALSE(golden_effect_controller::is_golden_bullet) << "the x-ray variant leaves the flag alone";
  EXPECT_TRUE(sent(*f.w, "golden_shot_stop_navmesh_agent").empty());
  EXPECT_FALSE(f.skeleton_drawn());
  EXPECT_TRUE(f.camera->sees_layer(0)) << "only the skeleton bit flips";
  EXPECT_FALSE(f.w->find_path("GoldenBulletXray(Clone)/Xray")->active_self());
  EXPECT_FALSE(f.w->find("ZoomPanel"));
  EXPECT_EQ(f.xray->soldier.get(), f.w->find("Soldier"));
  for (auto* c : f.w->find("Soldier")->get_components_in_children<sl::Collider>(true)) EXPECT_EQ(c->object().layer(), 0) << c->name();
}

// Steps the flight frame by frame and sorts its progress, speed_lerper, into milestones. The
// checks for a milestone run on the frame that first reaches it.
TEST(XrayKillCamera, MilestonesComeInOrderEachOnce) {
  XrayField f;
  float last = f.kill_scale();
  bool ramped = false;
  int milestone = 0;  // 0: before 85 %, 1: 85 %, 2: 95 %, 3: 99.9 %, 4: arrived
  for (int frame = 0; frame < 3000 && milestone < 4; ++frame) {
    const float before = f.xray->speed_lerper;
    f.w.step();
    const float now = f.xray->speed_lerper;
    SCOPED_TRACE(::testing::Message() << "progress " << before << " -> " << now);
    // Up to 85 % the scale may rise or hold but not fall, and it has to pass 0.05 at least once.
    // The drop to 0.02 belongs to the first milestone.
    if (now < 0.85f) {
      EXPECT_GE(f.kill_scale(), last) << "the flight speeds up first";
      ramped = ramped || f.kill_scale() > 0.05f;
      last = f.kill_scale();
      continue;
    }
    // Tested from the top down so that the highest threshold wins: 0.97 gives 2, 0.9995 gives 3.
    const int reached = now >= 1 ? 4 : now >= 0.999f ? 3 : now >= 0.95f ? 2 : 1;
    // A jump from 0.94 to 0.9995 would give 3 while milestone is still 1, and the checks of case 2
    // would be passed over unseen.
    ASSERT_LE(reached, milestone + 1) << "a frame must not skip a milestone on this field";
    if (reached == milestone) continue;
    milestone = reached;
    switch (milestone) {
      case 1:
        EXPECT_FLOAT_EQ(f.kill_scale(), 0.02f);
        EXPECT_FALSE(f.skeleton_drawn());
        break;
      case 2:
        EXPECT_FLOAT_EQ(f.kill_scale(), 0.01f);
        EXPECT_TRUE(f.skeleton_drawn());
        EXPECT_TRUE(f.xray->xray_mesh->active_self());
        break;
      case 3: {
        EXPECT_FLOAT_EQ(f.kill_scale(), 0.001f);
        sl::SceneObject* blood = f.w->find("Blood(Clone)");
        ASSERT_NE(blood, nullptr);
        EXPECT_LT(sl::distance(blood->transform().position(), f.xray->transform().position()), 0.01f);
        auto* damage = f.w->find("Soldier")->get_component<enemy_damage>();
        ASSERT_TRUE(damage->animator);
        EXPECT_EQ(damage->animator->speed, 1.0f);
        // At 99.9 % the blood is out and the soldier's animation runs at normal speed, but the
        // blow itself comes only with the arrival.
        EXPECT_TRUE(sent(*f.w, "damage_is").empty());
        break;
      }
      case 4:
        EXPECT_FALSE(f.skeleton_drawn());
        EXPECT_FALSE(f.xray->xray_mesh->active_self());
        ASSERT_EQ(sent(*f.w, "damage_is", "Soldier").size(), 1u);
        // The rifle's head-shot banner, counter and cue (this rifle's last shot was a head shot).
        EXPECT_TRUE(f.w->find_path("Player/Rifle/HeadShot")->active_self());
        EXPECT_EQ(GameManager::headshot_count, 1);
        EXPECT_EQ(sent(*f.w, "play_head_shot", "Cues").size(), 1u);
        EXPECT_EQ(sent(*f.w, "start_backing", "KillCam").size(), 1u);
        EXPECT_EQ(f.w->time().time_scale, 0.5f) << "the return flight sets the time";
        break;
    }
  }
  EXPECT_TRUE(ramped);
  // The loop can also end by running out of frames. Without this check a flight stuck at milestone
  // 2 would pass, its later checks never run.
  ASSERT_EQ(milestone, 4);
  EXPECT_EQ(sent(*f.w, "play_hit_sound").size(), 1u);
}

TEST(XrayKillCamera, TheBulletGoesAQuarterSecondOfRealTimeAfterImpactAndTimeEndsAtOne) {
  XrayField f;
  // The first start_backing marks the impact, and the frames below are counted from there.
  for (int i = 0; i < 3000 && sent(*f.w, "start_backing").empty(); ++i) f.w.step();
  ASSERT_FALSE(sent(*f.w, "start_backing").empty());
  f.w.step(12);  // 0.2 s
  EXPECT_NE(f.w->find("GoldenBulletXray(Clone)"), nullptr);
  // Altogether 18 frames, 0.3 s of real time but only 0.15 s at the return's scale of 0.5. A
  // quarter second counted in scaled time would not be over yet.
  f.w.step(6);   // 0.3 s
  EXPECT_EQ(f.w->find("GoldenBulletXray(Clone)"), nullptr);
  for (int i = 0; i < 1200 && f.w->find("KillCam"); ++i) f.w.step();
  EXPECT_EQ(f.w->find("KillCam"), nullptr);
  EXPECT_EQ(f.w->time().time_scale, 1.0f);
  EXPECT_TRUE(Gun::Zooming);
}

}  // namespace
}  // namespace killcam_test
