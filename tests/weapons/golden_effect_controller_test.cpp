// The plain kill camera from the rifle's launch to the camera's return, on a small field: a
// player with a rifle, one soldier, a helicopter, the scope overlay and the cue player.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "actors/GameManager.h"
#include "engine/core/reflect_codecs.h"
#include "engine/render/camera.h"
#include "support/test_types.h"
#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/killcam_support.h"
#include "weapons/names.h"
#include "weapons/rifle_range.h"

SL_REGISTER_AS(killcam_test::killcam_scope_toggle, killcam_scope_toggle)

namespace killcam_test {

namespace {
[[maybe_unused]] const bool toggle_listed = sl::test::list_test_type<killcam_scope_toggle>();
}  // namespace

void killcam_scope_toggle::reflect(sl::TypeBuilder<killcam_scope_toggle>& t) {
  t.message("zoom_pressed", &killcam_scope_toggle::zoom_pressed);
}
void killcam_scope_toggle::zoom_pressed() { Gun::Zooming = !Gun::Zooming; }

sl::SceneObject* launch(sl::World& w, const std::string& template_name, sl::Vec3 from, sl::SceneObject* target, sl::Vec3 point) {
  sl::SceneObject* original = w.load_template(template_name);
  if (!original) return nullptr;
  sl::SceneObject* bullet = w.instantiate(*original, from, sl::quat_identity());
  w.send_message(*bullet, msg::set_final_target, point);
  w.send_message(*bullet, msg::set_final_gb, target);
  return bullet;
}

std::vector<sl::MessageRecord> sent(const sl::World& w, const std::string& name, const std::string& to) {
  std::vector<sl::MessageRecord> out;
  for (const auto& m : w.messages())
    if (m.name == name && (to.empty() || m.to == to)) out.push_back(m);
  return out;
}

namespace {

constexpr sl::Vec3 k_muzzle{0, 1.5f, 1};
constexpr sl::Vec3 k_soldier_point{0, 1.2f, 30};

struct Field {
  sl::test::TestWorld w;
  Field() {
    w.load("killcam_field");
    w.step();
  }
  bool kill_camera_running() { return w->find("KillCam") || w->find("GoldenBullet(Clone)"); }
  // Steps until the kill camera has ended (or `limit` frames), with `each` before every frame.
  int run_to_end(const std::function<void(int)>& each = {}, int limit = 1200) {
    int frame = 0;
    for (; frame < limit && kill_camera_running(); ++frame) {
      if (each) each(frame);
      w.step();
    }
    return frame;
  }
};

TEST(PlainKillCamera, AtLaunchTimeHalvesSoldiersStopAndTheScopeOverlayHides) {
  Field f;
  sl::SceneObject* panel = f.w->find("ZoomPanel");
  launch(*f.w, "killcam_bullet", k_muzzle, f.w->find("Soldier"), k_soldier_point);
  EXPECT_FLOAT_EQ(f.w->time().time_scale, 0.5f);
  EXPECT_TRUE(golden_effect_controller::is_golden_bullet);
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(sent(*f.w, "golden_shot_stop_navmesh_agent", "Soldier").size(), 1u);
  f.w.step();
  EXPECT_EQ(sent(*f.w, "play_golden_shot", "Cues").size(), 1u);
  // The template's own start-up, in the order its behaviours send it.
  std::vector<std::string> own;
  for (const auto& m : f.w->messages())
    if (m.to == "GoldenBullet(Clone)") own.push_back(m.name);
  const std::vector<std::string> expected = {"play_fire_sound", "set_final_target", "set_final_gb", "start_moving", "fade_out", "play_moving_sound"};
  EXPECT_EQ(own, expected);
}

TEST(PlainKillCamera, AClipOfTwoPointNineSecondsMakesAFlightOfPointTwoScaledSeconds) {
  Field f;
  launch(*f.w, "killcam_bullet", k_muzzle, f.w->find("Soldier"), k_soldier_point);
  f.run_to_end();
  auto moving = sent(*f.w, "start_moving");
  auto blow = sent(*f.w, "damage_is", "Soldier");
  ASSERT_EQ(moving.size(), 1u);
  ASSERT_EQ(blow.size(), 1u);
  EXPECT_FLOAT_EQ(blow[0].arg().get<float>(), 10000.0f);
  // One frame at the eased scale (0.5 / 60 s at most) is the resolution of the arrival.
  EXPECT_NEAR(blow[0].time - moving[0].time, 0.2, 0.009);
  // The left-behind audio player is gone too, 0.5 s after the impact.
  EXPECT_EQ(f.w->find("Audio"), nullptr);
}

struct EndCase {
  const char* label;
  const char* target;     // object the rifle hit
  bool scope_at_launch;
  // Something that happens along the way, on the given frame after launch.
  std::function<void(sl::World&, int frame)> meanwhile;
  bool blow;              // the target takes the 10000
  size_t zoom_presses;    // scope off at the return and on again at the end, or on at the end
};

void pause_between(sl::World& w, int frame, int from, int to) {
  if (frame == from) w.clock().request(sl::ClockRequest::pause, 0);
  if (frame == to) w.clock().release(sl::ClockRequest::pause);
}

TEST(PlainKillCamera, EveryEndingRestoresTimeTheFlagTheScopeAndThePanel) {
  const EndCase cases[] = {
      {"soldier, scope on", "Soldier", true, {}, true, 2},
      {"soldier, scope off", "Soldier", false, {}, true, 1},
      {"helicopter: no blow, same ending", "Heli", true, {}, false, 2},
      {"target destroyed before arrival",
       "Soldier", true, [](sl::World& w, int frame) {
         if (frame == 3) w.destroy(*w.find("Soldier"));
       },
       false, 2},
      {"paused during the flight", "Soldier", true, [](sl::World& w, int frame) { pause_between(w, frame, 5, 90); }, true, 2},
      {"paused during the hold", "Soldier", true, [](sl::World& w, int frame) { pause_between(w, frame, 150, 300); }, true, 2},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.label);
    Field f;
    Gun::Zooming = c.scope_at_launch;
    launch(*f.w, "killcam_bullet", k_muzzle, f.w->find(c.target), c.target == std::string("Heli") ? sl::Vec3(10, 15, 40) : k_soldier_point);
    const int frames = f.run_to_end([&](int frame) {
      if (c.meanwhile) c.meanwhile(*f.w, frame);
    });
    ASSERT_LT(frames, 1200) << "the kill camera never ended";
    f.w.step(2);
    EXPECT_EQ(f.w->time().time_scale, 1.0f);
    EXPECT_FALSE(f.w->clock().holds(sl::ClockRequest::kill_camera));
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    EXPECT_TRUE(Gun::Zooming);
    EXPECT_EQ(sent(*f.w, "zoom_pressed", "Player").size(), c.zoom_presses);
    // The overlay stays down: here no rifle answers the last "zoom_pressed" to put it back up.
    EXPECT_FALSE(f.w->find_path("ZoomPanel")->active_self());
    EXPECT_EQ(sent(*f.w, "damage_is").size(), c.blow ? 1u : 0u);
    EXPECT_EQ(sl::Camera::all(*f.w).size(), 0u) << "the kill camera removes itself";
  }
}

TEST(PlainKillCamera, ASceneChangeAtAnyMomentLeavesNoFlagAndNoHoldOnTheClock) {
  const struct {
    const char* moment;
    int frames;  // after launch
  } cases[] = {{"before the first frame", 0}, {"in flight", 5}, {"on the way back", 120}};
  for (auto c : cases) {
    SCOPED_TRACE(c.moment);
    Field f;
    launch(*f.w, "killcam_bullet", k_muzzle, f.w->find("Soldier"), k_soldier_point);
    f.w.step(c.frames);
    ASSERT_TRUE(golden_effect_controller::is_golden_bullet);
    f.w.load("killcam_targets");
    f.w.step();
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    EXPECT_FALSE(f.w->clock().holds(sl::ClockRequest::kill_camera));
  }
}

TEST(PlainKillCamera, TheReturnStartsAtHalfSpeedWithTheScopeOffAndWaitsAtTheVantagePoint) {
  Field f;
  Gun::Zooming = true;
  launch(*f.w, "killcam_bullet", k_muzzle, f.w->find("Soldier"), k_soldier_point);
  for (int i = 0; i < 600 && sent(*f.w, "start_backing").empty(); ++i) f.w.step();
  ASSERT_EQ(sent(*f.w, "start_backing", "KillCam").size(), 1u);
  EXPECT_EQ(sent(*f.w, "start_backing")[0].arg(), "GoldenBullet(Clone)") << "the bullet goes along to be looked at";
  EXPECT_FALSE(Gun::Zooming);
  EXPECT_EQ(f.w->time().time_scale, 0.5f);
  EXPECT_FALSE(f.w->find_path("ZoomPanel")->active_self()) << "no scope overlay over the kill camera's way back";
  sl::SceneObject* cam = f.w->find("KillCam");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->transform().parent(), nullptr);
  // It glides to the vantage point, which no longer rides on it, and holds there 1.5 s.
  sl::SceneObject* vantage = f.w->find("Vantage");
  ASSERT_NE(vantage, nullptr);
  const sl::Vec3 goal = vantage->transform().position();
  f.w.step(180);  // 3 s real, 1.5 s scaled
  EXPECT_LT(sl::distance(cam->transform().position(), goal), 1.0f);
  f.w.step(180);
  EXPECT_EQ(f.w->find("KillCam"), nullptr);
  EXPECT_EQ(f.w->time().time_scale, 1.0f);
}

}  // namespace
}  // namespace killcam_test

// The rifle's own launch on its range: the last soldier struck with the scope on.
namespace killcam_rifle_test {
namespace {

TEST(KillCameraFromTheRifle, TheLastSoldierDiesTheScopeComesBackAndTheBannerOnlyForAnXrayHeadShot) {
  const struct {
    const char* label;
    const char* bullet;
    float yaw;
    const char* soldier;
    bool banner;
  } cases[] = {
      {"plain, body", "killcam_bullet", rifle::k_body, "SoldierBody", false},
      {"plain, head", "killcam_bullet", rifle::k_head, "SoldierHead", false},
      {"x-ray, head", "killcam_bullet_xray", rifle::k_head, "SoldierHead", true},
      {"x-ray, body", "killcam_bullet_xray", rifle::k_body, "SoldierBody", false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.label);
    rifle::Range r;
    for (const char* s : {"SoldierBody", "SoldierHead", "NearGround"})
      if (std::string(s) != c.soldier) r.remove(s);
    r.gun()->golden_bullet_obj = r.w->load_template(c.bullet);
    r.w->find_path("Player/Pivot/Rifle")->set_tag("gun");  // how the x-ray camera finds the rifle
    r.w->send_message(*r.w->find("Player"), msg::zoom_pressed);
    ASSERT_TRUE(Gun::Zooming);
    r.shot(c.yaw);
    ASSERT_NE(r.w->find("KillCam"), nullptr) << "the rifle launched the kill camera";
    for (int i = 0; i < 3000 && r.w->find("KillCam"); ++i) r.w.step(1, 0.02f);
    EXPECT_EQ(r.w->find("KillCam"), nullptr);
    EXPECT_TRUE(r.soldier(c.soldier)->is_dead);
    EXPECT_EQ(r.w->time().time_scale, 1.0f);
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    EXPECT_TRUE(Gun::Zooming) << "the scope is back on";
    EXPECT_TRUE(r.w->find_path("Canvas/Scope")->active_self()) << "and its overlay with it";
    EXPECT_EQ(r.w->find_path("Canvas/Headshot")->active_self(), c.banner);
    EXPECT_EQ(GameManager::headshot_count, c.banner ? 1 : 0);
  }
}

}  // namespace
}  // namespace killcam_rifle_test
