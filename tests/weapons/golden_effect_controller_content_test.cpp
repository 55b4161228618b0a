// The kill-camera templates of the real content: the plain one played by scopeline itself in the
// kill camera's sandbox (a soldier and a golden bullet on its way to him), and the x-ray one
// against the real soldier template.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "actors/enemy_damage.h"
#include "engine/core/layers.h"
#include "engine/render/camera.h"
#include "support/dump_json.h"
#include "support/run_program.h"
#include "support/test_world.h"
#include "weapons/golden_effect_controller_xray.h"
#include "weapons/killcam_support.h"

namespace killcam_test {
namespace {

using nlohmann::json;

// Built on the source directory fixed at compile time, so the test finds the content whatever
// directory it is started from.
const std::string k_content = std::string(SCOPELINE_SOURCE_DIR) + "/content";

// Keeps the dump's own order, and both name and receiver must match exactly. The callers assert
// the size before they index the result.
std::vector<json> messages_to(const json& dump, const std::string& name, const std::string& to) {
  std::vector<json> out;
  for (auto& m : dump["messages"])
    if (m["name"] == name && m["to"] == to) out.push_back(m);
  return out;
}

// Judges the run by its exit status and its dump alone, so whatever is checked here has to be
// written to the dump. The 600 frames must cover the whole kill camera, return included, or the
// camera would still be listed at the end.
TEST(KillCameraContent, TheSandboxPlaysThePlainKillCameraToItsEnd) {
  sl::test::TempDir dir;
  auto r = sl::test::run_scopeline({"--headless", "--scene", "killcam_sandbox", "--seed", "3", "--frames", "600",
                                    "--data-dir", dir / "data", "--dump", dir / "dump.json"});
  // Stops here with the program's error output, because a failed run may have left no dump to
  // read.
  ASSERT_EQ(r.status, 0) << r.err;
  json dump = sl::test::read_json(dir / "dump.json");
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["time_scale"], 1.0);
  EXPECT_EQ(dump["statics"]["golden_effect_controller"]["is_golden_bullet"], false);
  auto moving = messages_to(dump, "start_moving", "GoldenBullet");
  auto blow = messages_to(dump, "damage_is", "Soldier");
  ASSERT_EQ(moving.size(), 1u);
  ASSERT_EQ(blow.size(), 1u);
  EXPECT_EQ(blow[0]["arg"], 10000.0);
  // The orbit clip is 2.9 s long: a flight of 0.2 s of scaled time.
  EXPECT_NEAR(blow[0]["time"].get<double>() - moving[0]["time"].get<double>(), 0.2, 0.01);
  EXPECT_EQ(messages_to(dump, "start_backing", "KillCam").size(), 1u);
  // The bullet, its camera and its left-behind audio player are all gone.
  for (const char* gone : {"GoldenBullet", "KillCam", "BulletAudio", "Soldier"}) EXPECT_EQ(sl::test::object_at(dump, gone), nullptr) << gone;
  // The clips are only searched for, so neither their order nor repeats matter.
  std::vector<std::string> clips;
  for (auto& p : dump["services"]["audio"]["played"]) clips.push_back(p["clip"]);
  for (const char* clip : {"sfx_shot_sniper", "sfx_shot_rocket", "sfx_hit_flesh"})
    EXPECT_NE(std::find(clips.begin(), clips.end(), clip), clips.end()) << clip;
  // Fails on a log line that contains either word anywhere, so new log texts on this path must
  // avoid them unless they report a real problem.
  for (auto& line : dump["log"]) {
    const std::string l = line;
    EXPECT_EQ(l.find("warning"), std::string::npos) << l;
    EXPECT_EQ(l.find("error"), std::string::npos) << l;
  }
}

TEST(KillCameraContent, TheXrayTemplateRevealsTheSkeletonAndKillsTheRealSoldier) {
  // No scene is loaded, so the test makes the player itself, with its tag, and steps once after
  // placing the soldier before it launches the bullet.
  sl::test::TestWorld w(k_content, 3);
  sl::SceneObject& player = w->create_object("Player");
  player.set_tag("Player");
  player.transform().set_position({0, 1.7f, 0});
  sl::SceneObject* soldier = w->instantiate(*w->load_template("soldier_rifleman"), {0, 0, 14}, sl::quat_identity());
  ASSERT_NE(soldier, nullptr);
  w.step();
  sl::SceneObject* bullet = launch(*w, "golden_bullet_xray", {0, 1.5f, 0.5f}, soldier, {0, 1.3f, 14});
  ASSERT_NE(bullet, nullptr);
  auto* xray = bullet->get_component<golden_effect_controller_xray>();
  auto* camera = xray->cam_object->get_component<sl::Camera>();
  const int skeleton = *sl::layer_named("skeleton");
  EXPECT_FALSE(camera->sees_layer(skeleton));
  // Latched during the flight, because the skeleton is hidden again at impact and a check after
  // the loop would come too late. The layer and the mesh must both be on in the same frame.
  bool revealed = false;
  for (int i = 0; i < 3000 && !xray->final_point; ++i) {
    w.step();
    revealed = revealed || (camera->sees_layer(skeleton) && xray->xray_mesh->active_self());
  }
  EXPECT_TRUE(revealed);
  EXPECT_TRUE(soldier->get_component<enemy_damage>()->is_dead);
  EXPECT_NE(w->find("BloodBurst(Clone)"), nullptr);
  // The impact ends the first loop while the camera still has its way back to fly, so its removal
  // gets a separate wait.
  for (int i = 0; i < 1200 && w->find("KillCam"); ++i) w.step();
  EXPECT_EQ(w->find("KillCam"), nullptr);
  EXPECT_EQ(w->time().time_scale, 1.0f);
}

}  // namespace
}  // namespace killcam_test
