// The kill camera's return always ends: time back at 1, the flag clear, the camera gone, also
// when a piece it relies on is missing or taken away on the way.
#include <gtest/gtest.h>

#include <functional>

#include "support/test_world.h"
#include "weapons/Gun.h"
#include "weapons/goBack_to_player.h"
#include "weapons/golden_effect_controller.h"
#include "weapons/killcam_support.h"
#include "weapons/names.h"

namespace killcam_test {
namespace {

// One way to break the kill camera. The first callback runs once, after the launch and before any
// step; the second runs before each step with the frame index. Either may be empty, so the loop
// tests it before calling.
struct Break {
  const char* label;
  std::function<void(sl::World&, sl::SceneObject& bullet)> before_first_frame;
  std::function<void(sl::World&, int frame)> meanwhile;
  bool scope_restored;  // the player is there to turn the scope back on
};

TEST(KillCameraReturn, EndsWhateverIsMissing) {
  const Break cases[] = {
      {"no vantage point",
       [](sl::World& w, sl::SceneObject& bullet) { w.destroy(bullet.transform().find("KillCam/Vantage")->object()); }, {}, true},
      {"no player to fly back to", [](sl::World& w, sl::SceneObject&) { w.destroy(*w.find("Player")); }, {}, false},
      {"no camera in the template", [](sl::World& w, sl::SceneObject& bullet) { w.destroy(bullet.transform().find("KillCam")->object()); }, {}, false},
      {"camera removed during the hold", {},
       [](sl::World& w, int frame) {
         // Frame 120 comes 2 s of real time after the launch. The lookup is checked because
         // destroy needs an object to refer to.
         if (frame == 120)
           if (sl::SceneObject* cam = w.find("KillCam")) w.destroy(*cam);
       },
       false},
  };
  for (const Break& c : cases) {
    SCOPED_TRACE(c.label);
    sl::test::TestWorld w;
    w.load("killcam_field");
    w.step();
    sl::SceneObject* bullet = launch(*w, "killcam_bullet", {0, 1.5f, 1}, w->find("Soldier"), {0, 1.2f, 30});
    ASSERT_NE(bullet, nullptr);
    if (c.before_first_frame) c.before_first_frame(*w, *bullet);
    int frame = 0;
    // Waits for both objects, since the camera leaves its bullet for the way back and either may
    // outlast the other. The cap of 1200 frames, 20 s, turns a camera that never ends into a
    // failed check instead of a hanging test.
    for (; frame < 1200 && (w->find("KillCam") || w->find("GoldenBullet(Clone)")); ++frame) {
      if (c.meanwhile) c.meanwhile(*w, frame);
      w.step();
    }
    EXPECT_LT(frame, 1200) << "the kill camera never ended";
    w.step();
    EXPECT_EQ(w->time().time_scale, 1.0f);
    EXPECT_FALSE(w->clock().holds(sl::ClockRequest::kill_camera));
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    EXPECT_EQ(Gun::Zooming, c.scope_restored);
    EXPECT_EQ(sent(*w, "damage_is", "Soldier").size(), 1u) << "the blow lands all the same";
  }
}

// The template is only checked here, not launched. The single error has to name both the template
// file and the field, so that whoever edits the content can find the bad value.
TEST(KillCameraReturn, ACameraThatCannotMoveHomeIsRefusedWithItsPlace) {
  sl::test::TestWorld w;
  const auto errors = w->check_template("killcam_bad_speed");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("templates/killcam_bad_speed.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("goBack_to_player.speed"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace killcam_test
